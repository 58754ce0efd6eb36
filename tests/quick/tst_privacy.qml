import QtQuick
import QtTest
import Skyvane
import Skyvane.Core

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
}
