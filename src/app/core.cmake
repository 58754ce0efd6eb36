# skyvane_core: the headless half of the application library. Everything a test, benchmark or
# fuzzer needs without a screen: models, states, services, protocol adapters, routes, utilities.
# Sources are collected from the folders below so that a new file needs no edit here.
set(SKYVANE_CORE_DIRS startup models states services routes utils translations theme data plugins pages widgets)
set(SKYVANE_CORE_SOURCES "")
foreach(dir IN LISTS SKYVANE_CORE_DIRS)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_LIST_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/${dir}/*.h)
  list(APPEND SKYVANE_CORE_SOURCES ${found})
endforeach()
# The Qt Quick items among the pages' sources live beside the page they serve but need Qt Quick:
# they are built into skyvane_app (src/app/CMakeLists.txt), never into the headless core.
set(SKYVANE_QUICK_ITEM_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/pages/main/attitude/attitude_ball_item.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pages/main/attitude/attitude_ball_item.h
    ${CMAKE_CURRENT_LIST_DIR}/pages/main/map/track_line_feed.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pages/main/map/track_line_feed.h
    ${CMAKE_CURRENT_LIST_DIR}/pages/osd/osd_layout_canvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pages/osd/osd_layout_canvas.h)
list(REMOVE_ITEM SKYVANE_CORE_SOURCES ${SKYVANE_QUICK_ITEM_SOURCES})

add_library(skyvane_core STATIC ${SKYVANE_CORE_SOURCES})
# Only the package information sees the version and build number, so a new number rebuilds one file.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/utils/package_info.cpp PROPERTIES COMPILE_DEFINITIONS
  "SKYVANE_VERSION_TEXT=\"${PROJECT_VERSION}\";SKYVANE_BUILD_NUMBER_TEXT=\"${SKYVANE_BUILD_NUMBER}\"")
set_target_properties(skyvane_core PROPERTIES AUTOMOC ON)
target_include_directories(skyvane_core PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/src/platform)
target_link_libraries(skyvane_core PUBLIC
  skyvane_reactive skyvane_speech skyvane_video skyvane_mavlink skyvane_map_core skyvane_sqlite
  Qt6::Core Qt6::Gui Qt6::Qml Qt6::Network Qt6::Bluetooth Qt6::Positioning Qt6::DBus
  PkgConfig::SERIALPORT PkgConfig::GEOGRAPHICLIB SQLite::SQLite3)

# The QML module "Skyvane.Core": every class here marked QML_ELEMENT, QML_NAMED_ELEMENT,
# QML_SINGLETON, QML_UNCREATABLE or QML_ANONYMOUS registers itself when an engine first imports the
# module. No plugin: skyvane_app links the generated registration in (src/app/main/skyvane_main.cpp).
# The fuzzers build the core without the module.
if(NOT SKYVANE_FUZZ)
  qt_add_qml_module(skyvane_core URI Skyvane.Core VERSION 1.0 NO_PLUGIN)
  skyvane_qml_header_dirs(skyvane_core ${SKYVANE_CORE_SOURCES})
endif()

# Translation tables: translations/<locale>/<area>.json, merged per locale at start.
file(GLOB_RECURSE SKYVANE_TRANSLATION_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/translations/*.json)
qt_add_resources(skyvane_core skyvane_translations
  PREFIX /translations
  BASE ${CMAKE_CURRENT_LIST_DIR}/translations
  FILES ${SKYVANE_TRANSLATION_FILES})
