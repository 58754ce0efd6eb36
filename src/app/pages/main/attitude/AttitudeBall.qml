import QtQuick
import QtPositioning
import Skyvane
import Skyvane.Core

// The attitude ball over the map: its size from the settings, its values from the live record,
// dragged anywhere over the map with a 16 px margin. Only the ball's square takes the mouse.
Item {
    id: area
    required property MainController controller
    readonly property var telemetry: controller.telemetry
    readonly property var service: controller.telemetryService
    readonly property var mapState: controller.mapViewController ? controller.mapViewController.mapState : null
    readonly property real ballSize: ball.sizeFor(AppState.attitudeBallSize)
    property point position: Qt.point(0, 0)
    // A new size is a new ball, back at the corner.
    onBallSizeChanged: position = Qt.point(0, 0)

    AttitudeBallItem {
        id: ball
        objectName: "attitudeBall"
        x: area.position.x
        y: area.position.y
        width: area.ballSize
        height: area.ballSize
        roll: area.telemetry ? area.telemetry.roll : 0
        pitch: area.telemetry ? area.telemetry.pitch : 0
        yaw: area.telemetry ? area.telemetry.yaw : 0
        rollInverted: AppState.attitudeRollInverted
        pitchInverted: AppState.attitudePitchInverted
        deviceHeading: area.service ? area.service.deviceHeading : 0
        positionValid: area.service ? area.service.isPositionValid : false
        aircraftPosition: area.telemetry ? area.telemetry.position : QtPositioning.coordinate()
        homePosition: area.mapState ? area.mapState.homePosition : QtPositioning.coordinate()
        deviceRotation: rotationFor(area.Window.width, area.Window.height)

        MouseArea {
            id: dragArea
            objectName: "attitudeBallDrag"
            anchors.fill: parent
            property point last
            onPressed: mouse => last = mapToItem(area, mouse.x, mouse.y)
            onPositionChanged: mouse => {
                const p = mapToItem(area, mouse.x, mouse.y)
                area.position = ball.dragTo(area.position, Qt.point(p.x - last.x, p.y - last.y),
                                            Qt.size(area.width, area.height), area.ballSize)
                last = p
            }
        }
    }
}
