import QtQuick
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The toast overlay: every toast UiUtil announces is shown at the top trailing corner, several
// stacked, each closing after its duration or by its close button. Time runs on one clock; tests
// stop it (running: false) and call advance(ms) instead of waiting.
Item {
    id: root

    property bool running: true
    property int defaultMargin: 8
    readonly property alias count: toastModel.count

    // Per kind: colour, icon and the margin around the toast (-1: the overlay's default).
    readonly property var kinds: ({
        "success": { color: Theme.toastSuccess, icon: "check_circle", margin: -1 },
        "error": { color: Theme.toastError, icon: "cancel", margin: 8 },
        "info": { color: Theme.toastInfo, icon: "info", margin: 8 },
        "warning": { color: Theme.toastWarning, icon: "warning", margin: 8 }
    })
    property int _lastId: 0

    function styleOf(kind) { return kinds[kind] || kinds["info"] }
    function marginOf(kind) {
        const m = styleOf(kind).margin
        return m < 0 ? defaultMargin : m
    }

    function add(kind, title, message, durationMs) {
        toastModel.append({ uid: ++_lastId, kind: kind, title: title, message: message,
                            duration: durationMs, elapsed: 0 })
    }

    // Moves every toast's clock on by ms and closes those whose time is up.
    function advance(ms) {
        for (let i = toastModel.count - 1; i >= 0; --i) {
            const t = toastModel.get(i)
            const elapsed = t.elapsed + ms
            if (elapsed >= t.duration)
                toastModel.remove(i)
            else
                toastModel.setProperty(i, "elapsed", elapsed)
        }
    }

    function closeToast(uid) {
        for (let i = 0; i < toastModel.count; ++i) {
            if (toastModel.get(i).uid === uid) {
                toastModel.remove(i)
                return
            }
        }
    }

    // The card of the i-th toast from the top.
    function toastAt(i) {
        const slot = repeater.itemAt(i)
        return slot ? slot.card : null
    }

    ListModel { id: toastModel }

    Connections {
        target: UiUtil
        function onToastRequested(kind, title, message, durationMs) { root.add(kind, title, message, durationMs) }
        function onDismissAllRequested() { toastModel.clear() }
    }

    Timer {
        id: clock
        property double last: 0
        interval: 50
        repeat: true
        running: root.running && toastModel.count > 0
        onRunningChanged: last = Date.now()
        onTriggered: {
            const now = Date.now()
            root.advance(now - last)
            last = now
        }
    }

    // The toasts live in a popup layer of their own so that they stay readable above modal
    // dialogs. It covers only the toasts, so taps elsewhere go where they always would.
    T.Popup {
        id: layer
        parent: T.Overlay.overlay
        z: 1000
        modal: false
        dim: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        padding: 0
        background: null
        visible: toastModel.count > 0
        // The trailing corner: right, or left in a right-to-left language.
        x: Qt.application.layoutDirection === Qt.RightToLeft ? 0 : (parent ? parent.width : 0) - width
        y: 0
        width: stack.implicitWidth
        height: stack.implicitHeight

        contentItem: Column {
            id: stack
            Repeater {
                id: repeater
                model: toastModel
                delegate: Item {
                    id: slot
                    required property int uid
                    required property string kind
                    required property string title
                    required property string message
                    required property int duration
                    required property real elapsed
                    readonly property int margin: root.marginOf(kind)
                    readonly property alias card: card

                    anchors.right: parent ? parent.right : undefined
                    width: card.width + 2 * margin
                    height: card.height + 2 * margin

                    ToastCard {
                        id: card
                        objectName: "toast"
                        x: slot.margin
                        y: slot.margin
                        width: implicitWidth
                        height: implicitHeight
                        kind: slot.kind
                        title: slot.title
                        message: slot.message
                        duration: slot.duration
                        elapsed: slot.elapsed
                        accent: root.styleOf(slot.kind).color
                        icon: root.styleOf(slot.kind).icon
                        onCloseRequested: root.closeToast(slot.uid)
                    }
                }
            }
        }
    }
}
