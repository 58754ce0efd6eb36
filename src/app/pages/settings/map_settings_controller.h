#pragma once

#include <reactive/observable_property.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The map page's access token for the WMTS tile service (the "map_wmts_token" setting; the WMTS
// layers stay blank without one). The token is a secret: it is never handed back to the page,
// never logged, and only a well-formed one (32 hexadecimal digits) is stored, since it becomes part
// of every tile address. The map source itself the page sets on AppState.
class MapSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    // Whether a token is stored (its value is not shown).
    SV_READONLY_PROPERTY(bool, hasWmtsToken, setHasWmtsToken, false)

public:
    MapSettingsController();

    // Stores a token typed by the user (surrounding blanks dropped, letters lowered). A malformed
    // one is refused with an error toast and nothing is stored. True when stored.
    Q_INVOKABLE bool saveWmtsToken(const QString &text);
    // Removes the stored token.
    Q_INVOKABLE void clearWmtsToken();

    // The stored form of a typed token, or an empty text when it is not one.
    static QString normalizedToken(const QString &text);
};
