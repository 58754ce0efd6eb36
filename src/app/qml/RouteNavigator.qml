import QtQuick
import QtQuick.Controls

// The page stack driven by a router: shows the page of each opened route and hands it its
// route's name, arguments and, for a route with one, its controller (`controller`). A view with a
// controller declares `required property <Name>Controller controller`. Every page is reported to
// the router, which deletes the route's controllers only after the page is destroyed.
StackView {
    id: stack

    // The sv::Router whose stack is shown.
    required property QtObject router

    function pageProps(name, args, controller) {
        const props = { routeName: name, routeArguments: args }
        if (controller)
            props.controller = controller
        return props
    }

    Keys.onEscapePressed: (event) => {
        // A page may refuse back navigation (the privacy page does).
        if (stack.currentItem && stack.currentItem.allowBack === false)
            return
        stack.router.back()
    }

    Connections {
        target: stack.router
        function onPushed(entryId, name, page, args, controller) {
            stack.router.attachPage(entryId, stack.push(page, stack.pageProps(name, args, controller)))
        }
        function onPopped(entryId) { stack.pop() }
        function onReplacedAll(entryId, name, page, args, controller) {
            stack.clear(StackView.Immediate)
            stack.router.attachPage(entryId, stack.push(page, stack.pageProps(name, args, controller),
                                                        StackView.Immediate))
        }
    }
}
