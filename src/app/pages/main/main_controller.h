#pragma once

#include <QObject>

// The flight screen's controller. Its start keeps the display awake and loads the stored
// settings into AppState.
class MainController : public QObject {
    Q_OBJECT
public:
    MainController();
    void onStart();
    void onClose();
};
