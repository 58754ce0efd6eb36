import QtQuick
import QtTest
import QtPositioning
import Skyvane.Map 1.0

TestCase {
    name: "MapView"
    when: windowShown
    visible: true
    width: 640
    height: 400

    Component {
        id: controllerComp
        MapController {}
    }
    Component {
        id: viewComp
        MapView {
            width: 640
            height: 400
            initialCenter: QtPositioning.coordinate(39.9042, 116.4074)
            initialZoom: 10
            minZoom: 1
            maxZoom: 18
        }
    }

    function makeView(ctrl) {
        return createTemporaryObject(viewComp, this, { controller: ctrl })
    }

    function test_ready_signal_and_initial_camera() {
        const ctrl = createTemporaryObject(controllerComp, this)
        const readySpy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: 'mapReady' }", this)
        readySpy.target = ctrl
        verify(!ctrl.ready)
        const view = makeView(ctrl)
        tryCompare(ctrl, "ready", true)
        compare(readySpy.count, 1)
        fuzzyCompare(ctrl.center.latitude, 39.9042, 1e-9)
        fuzzyCompare(ctrl.zoom, 10, 1e-9)
        // Screen <-> map round trip through the controller.
        const p = ctrl.toScreen(QtPositioning.coordinate(39.9042, 116.4074))
        fuzzyCompare(p.x, 320, 1e-6)
        fuzzyCompare(p.y, 200, 1e-6)
        const c = ctrl.toCoordinate(Qt.point(100, 50))
        const back = ctrl.toScreen(c)
        fuzzyCompare(back.x, 100, 1e-6)
        fuzzyCompare(back.y, 50, 1e-6)
    }

    function test_camera_event_kinds() {
        const ctrl = createTemporaryObject(controllerComp, this)
        const view = makeView(ctrl)
        tryCompare(ctrl, "ready", true)
        const kinds = []
        ctrl.cameraEvent.connect(function(e) { kinds.push(e.kind) })
        ctrl.move(QtPositioning.coordinate(40, 116), 12)
        mouseWheel(view, 320, 200, 0, 120)
        mouseDrag(view, 320, 200, 80, 40)
        verify(kinds.indexOf(MapCameraEvent.Program) >= 0, "program move")
        verify(kinds.indexOf(MapCameraEvent.ScrollWheel) >= 0, "wheel zoom")
        verify(kinds.indexOf(MapCameraEvent.Drag) >= 0, "drag")
        compare(kinds[0], MapCameraEvent.Program)
        compare(kinds[1], MapCameraEvent.ScrollWheel)
        compare(kinds[kinds.length - 1], MapCameraEvent.Drag)
        fuzzyCompare(ctrl.zoom, 12.5, 1e-9)
    }

    function test_zoom_limits_clamp_program_moves() {
        const ctrl = createTemporaryObject(controllerComp, this)
        const view = makeView(ctrl)
        ctrl.move(QtPositioning.coordinate(40, 116), 25)
        compare(ctrl.zoom, 18)
        ctrl.move(QtPositioning.coordinate(40, 116), 0)
        compare(ctrl.zoom, 1)
    }
}
