import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

TestCase {
    id: test
    name: "PrivacyPage"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: pageComp
        PrivacyPolicyView { width: 1000; height: 700 }
    }

    function findByName(item, name) {
        if (!item) return null
        if (item.objectName === name) return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const f = findByName(kids[i], name)
            if (f) return f
        }
        if (item.contentItem && item.contentItem !== item) return findByName(item.contentItem, name)
        return null
    }

    function test_1_disagree_then_cancel_stores_nothing() {
        const page = createTemporaryObject(pageComp, test)
        verify(page.allowBack === false)
        mouseClick(findChild(page, "disagreeButton"))
        const dialog = findChild(page, "exitDialog")
        tryCompare(dialog, "opened", true)
        dialog.reject()
        tryCompare(dialog, "visible", false)
        compare(Shell.storedBool("privacy_is_agreed"), false)
    }

    function test_2_shows_the_device_language_texts() {
        Translator.setLocaleName("zh_CN")
        const page = createTemporaryObject(pageComp, test)
        compare(findChild(page, "privacyTitle").text, "隐私政策")
        Translator.setLocaleName("en_US")
        compare(findChild(page, "privacyTitle").text, "Privacy Policy")
        verify(findChild(page, "privacyContent").text.indexOf("privacy@") > 0)
    }

    function test_3_agree_stores_consent_and_opens_home() {
        const page = createTemporaryObject(pageComp, test)
        mouseClick(findChild(page, "agreeButton"))
        compare(Shell.storedBool("privacy_is_agreed"), true)
        compare(Router.currentRoute, "/home")
        compare(Router.depth, 1)
    }

    // A consent that cannot be stored keeps the page, says so, and does not open the flight screen.
    function test_0_refused_store_keeps_the_page() {
        const depth = Router.depth
        const route = Router.currentRoute
        SettingsFixture.unwritableStore(true)
        const page = createTemporaryObject(pageComp, test)
        verify(!findChild(page, "storeError").visible)
        mouseClick(findChild(page, "agreeButton"))
        SettingsFixture.unwritableStore(false)
        verify(findChild(page, "storeError").visible)
        compare(Router.currentRoute, route)
        compare(Router.depth, depth)
        compare(Shell.storedBool("privacy_is_agreed"), false)
    }
}
