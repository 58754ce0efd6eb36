import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight screen's layout: the three arrangements switched live, the banner, the controls.
TestCase {
    id: test
    name: "MainView"
    when: windowShown
    visible: true
    width: 1000
    height: 600

    Component {
        id: viewComp
        MainView { width: 1000; height: 600 }
    }

    function makeView() {
        return createTemporaryObject(viewComp, test, { controller: MainFixture.controller() })
    }

    function cleanup() {
        AppState.isVerticalStatusBar = false
        AppState.isStatusBarOnLeft = true
    }

    function test_arrangements_switch_live() {
        const view = makeView()
        const bar = findChild(view, "statusBarSlot")
        const stack = findChild(view, "mapStack")
        verify(bar && stack)
        compare(bar.y, 0); compare(bar.width, 1000); compare(bar.height, 48)
        compare(stack.y, 48); compare(stack.height, 552)

        AppState.isVerticalStatusBar = true
        AppState.isStatusBarOnLeft = true
        compare(bar.x, 0); compare(bar.height, 600); compare(bar.width, 350)
        compare(stack.x, 350); compare(stack.width, 650)

        AppState.isStatusBarOnLeft = false
        compare(stack.x, 0); compare(bar.x, 650); compare(bar.width, 350)

        AppState.isVerticalStatusBar = false
        compare(bar.y, 0); compare(bar.width, 1000); compare(stack.y, 48)
    }

    function test_banner_and_controls() {
        const view = makeView()
        const banner = findChild(view, "paramBanner")
        verify(!banner.visible)
        MainFixture.setParamProgress(37, false)
        verify(banner.visible)
        compare(findChild(view, "paramProgressText").text, "37%")
        mouseClick(findChild(view, "paramProgressClose"))
        verify(!banner.visible)
        MainFixture.setParamProgress(50, false)
        verify(!banner.visible)

        // A hidden control keeps its 8 gap; shown, it adds only its own 32.
        const column = findChild(view, "mapControls")
        const before = column.height
        verify(!findChild(view, "moreDataButton").visible)
        MainFixture.setConnected(true)
        verify(findChild(view, "moreDataButton").visible)
        tryCompare(column, "height", before + 32)
        MainFixture.setConnected(false)
    }
}
