pragma Singleton
import QtQuick
import Skyvane.Core

// Translated texts for bindings: reading Translator.revision makes every binding that calls t()
// re-evaluate when the interface language changes.
QtObject {
    function t(key) {
        const revision = Translator.revision
        return Translator.t(key)
    }
}
