#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The one light theme of the system and the withAlpha family: each replaces a colour's alpha
// (it does not multiply it) by 2.55 x N rounded to the nearest integer, halves away from zero.
class AppTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor cardShadow MEMBER cardShadow CONSTANT)
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(QColor inputBorder MEMBER inputBorder CONSTANT)
    Q_PROPERTY(QColor hint MEMBER hint CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor snackBar MEMBER snackBar CONSTANT)
    Q_PROPERTY(QColor grey MEMBER grey CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor critical MEMBER critical CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor noticeBackground MEMBER noticeBackground CONSTANT)
    Q_PROPERTY(QColor disabledFill MEMBER disabledFill CONSTANT)
    Q_PROPERTY(QColor editFill MEMBER editFill CONSTANT)
    Q_PROPERTY(QColor strongText MEMBER strongText CONSTANT)
    Q_PROPERTY(QColor videoBackground MEMBER videoBackground CONSTANT)
    Q_PROPERTY(QColor videoHeader MEMBER videoHeader CONSTANT)
    Q_PROPERTY(QColor videoShadow MEMBER videoShadow CONSTANT)
    Q_PROPERTY(QColor onVideo MEMBER onVideo CONSTANT)
    Q_PROPERTY(QColor toastSuccess MEMBER toastSuccess CONSTANT)
    Q_PROPERTY(QColor toastError MEMBER toastError CONSTANT)
    Q_PROPERTY(QColor toastInfo MEMBER toastInfo CONSTANT)
    Q_PROPERTY(QColor toastWarning MEMBER toastWarning CONSTANT)
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(QColor yellow MEMBER yellow CONSTANT)
    Q_PROPERTY(QColor lightRed MEMBER lightRed CONSTANT)
    Q_PROPERTY(QColor lightGrey MEMBER lightGrey CONSTANT)
    Q_PROPERTY(QColor mapBackground MEMBER mapBackground CONSTANT)
    Q_PROPERTY(QColor waypoint MEMBER waypoint CONSTANT)
    Q_PROPERTY(QColor currentWaypoint MEMBER currentWaypoint CONSTANT)
    Q_PROPERTY(QColor markerShadow MEMBER markerShadow CONSTANT)
    Q_PROPERTY(QColor markerLabelShade MEMBER markerLabelShade CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor onScrim MEMBER onScrim CONSTANT)
    Q_PROPERTY(QColor scrimTrack MEMBER scrimTrack CONSTANT)
    Q_PROPERTY(QColor settingsAccent MEMBER settingsAccent CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int titleSize MEMBER titleSize CONSTANT)

public:
    static AppTheme &lightTheme();
    // QML's singleton is this instance (the engine does not own it).
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    static QColor withAlpha(const QColor &color, int percent);
    static QColor withAlpha05(const QColor &c) { return withAlpha(c, 5); }
    static QColor withAlpha10(const QColor &c) { return withAlpha(c, 10); }
    static QColor withAlpha20(const QColor &c) { return withAlpha(c, 20); }
    static QColor withAlpha30(const QColor &c) { return withAlpha(c, 30); }
    static QColor withAlpha50(const QColor &c) { return withAlpha(c, 50); }
    static QColor withAlpha60(const QColor &c) { return withAlpha(c, 60); }
    static QColor withAlpha70(const QColor &c) { return withAlpha(c, 70); }
    static QColor withAlpha80(const QColor &c) { return withAlpha(c, 80); }
    static QColor withAlpha90(const QColor &c) { return withAlpha(c, 90); }
    static QColor withAlpha95(const QColor &c) { return withAlpha(c, 95); }
    // For QML: Theme.alpha(color, 10).
    Q_INVOKABLE QColor alpha(const QColor &color, int percent) const { return withAlpha(color, percent); }

    const QColor primary{QColor::fromRgba(0xFF2196F3)};
    const QColor onPrimary{QColor::fromRgba(0xFFFFFFFF)};
    const QColor secondary{QColor::fromRgba(0xFF64B5F6)};
    const QColor onSecondary{QColor::fromRgba(0xFF000000)};
    const QColor tertiary{QColor::fromRgba(0xFF1976D2)};
    const QColor error{QColor::fromRgba(0xFFE53935)};
    const QColor onError{QColor::fromRgba(0xFFFFFFFF)};
    const QColor surface{QColor::fromRgba(0xFFFFFFFF)};
    const QColor onSurface{QColor::fromRgba(0xFF212121)};
    const QColor onSurfaceVariant{QColor::fromRgba(0xFF757575)};
    const QColor outline{QColor::fromRgba(0xFF73777F)};
    const QColor background{QColor::fromRgba(0xFFF5F9FC)};
    const QColor cardShadow{QColor::fromRgba(0x1A000000)};
    const QColor inputFill{QColor::fromRgba(0xFFF5F9FC)};
    const QColor inputBorder{QColor::fromRgba(0xFFE1E8ED)};
    const QColor hint{withAlpha(QColor::fromRgba(0xFF757575), 70)};
    const QColor divider{QColor::fromRgba(0xFFEEF2F7)};
    const QColor snackBar{QColor::fromRgba(0xFF212121)};
    const QColor grey{QColor::fromRgba(0xFF9E9E9E)};
    const QColor success{QColor::fromRgba(0xFF4CAF50)};          // green: done, confirmed
    const QColor warning{QColor::fromRgba(0xFFFF9800)};          // orange: take care, reversed
    const QColor critical{QColor::fromRgba(0xFFF44336)};         // red: a value past its limit
    const QColor primaryContainer{QColor::fromRgba(0xFFD1E4FF)}; // a light tint of primary behind small controls
    const QColor noticeBackground{QColor::fromRgba(0x8A000000)}; // black at 54 %: a notice at the window's bottom
    const QColor disabledFill{QColor::fromRgba(0xFFDFE2EB)};     // a filled button that cannot be pressed
    const QColor editFill{QColor::fromRgba(0xFF039BE5)};         // the light-blue edit button
    const QColor strongText{QColor::fromRgba(0xDD000000)};       // near-black text on white tiles
    const QColor videoBackground{QColor::fromRgba(0xFF000000)};  // behind a video picture
    const QColor videoHeader{QColor::fromRgba(0xFF212121)};      // a video window's header
    const QColor videoShadow{QColor::fromRgba(0x4D000000)};      // a floating window's shadow
    const QColor onVideo{QColor::fromRgba(0xFFFFFFFF)};          // text and icons over video
    const QColor toastSuccess{QColor::fromRgba(0xFF32BC32)};
    const QColor toastError{QColor::fromRgba(0xFFFF3A30)};
    const QColor toastInfo{QColor::fromRgba(0xFF47AFFF)};
    const QColor toastWarning{QColor::fromRgba(0xFFFFB600)};
    // Severity marks of the vehicle's status texts (with warning, success and primary).
    const QColor red{QColor::fromRgba(0xFFF44336)};
    const QColor yellow{QColor::fromRgba(0xFFFBC02D)};
    const QColor lightRed{QColor::fromRgba(0xFFEF5350)};  // a destructive text action
    const QColor lightGrey{QColor::fromRgba(0xFFBDBDBD)}; // the icon of an empty list
    // The flight map's markings.
    const QColor mapBackground{QColor::fromRgba(0xFFE0E0E0)};             // where no tile is drawn (yet)
    const QColor waypoint{QColor::fromRgba(0xFFFF9800)};                  // mission pins and the mission line
    const QColor currentWaypoint{QColor::fromRgba(0xFFF44336)};           // the pin of the current mission item
    const QColor markerShadow{QColor::fromRgbF(0.f, 0.f, 0.f, 0.3f)};     // a pin's shadow
    const QColor markerLabelShade{QColor::fromRgbF(0.f, 0.f, 0.f, 0.8f)}; // the raised edge of a pin's number
    // A dark box over the map (the parameter banner), its text and icons, and a track drawn on it.
    const QColor scrim{QColor::fromRgbF(0.f, 0.f, 0.f, 0.85f)};
    const QColor onScrim{QColor::fromRgba(0xFFFFFFFF)};
    const QColor scrimTrack{QColor::fromRgbF(1.f, 1.f, 1.f, 0.2f)};
    // The flight-controller settings page: the selected entry's title and its progress circles.
    const QColor settingsAccent{QColor::fromRgba(0xFF039BE5)};
    // The OSD layout editor's canvas: a video screen's greys with yellow marks.
    const QColor osdCanvas{QColor::fromRgba(0xFF7F7F7F)};
    const QColor osdCanvasBorder{QColor::fromRgba(0x4DFFFFFF)};
    const QColor osdGridLine{QColor::fromRgba(0x1FFFFFFF)};
    const QColor osdLabel{QColor::fromRgba(0xFF616161)};
    const QColor osdScanLine{QColor::fromRgba(0xFF9E9E9E)}; // the NTSC/PAL boundary
    const QColor osdSelection{QColor::fromRgba(0xFFFFEB3B)};
    const QColor osdDragHandle{QColor::fromRgba(0xCCFFEB3B)};
    const QColor osdGuide{QColor::fromRgba(0x66FFEB3B)};
    const QColor osdGuideDot{QColor::fromRgba(0x99FFEB3B)};
    const QColor osdTextBackdrop{QColor::fromRgba(0x42000000)};   // behind a highlighted text
    const QColor osdLiftedBackdrop{QColor::fromRgba(0x61000000)}; // behind the text of a lifted element
    const QColor osdLiftedFill{QColor::fromRgba(0x8A000000)};     // the lifted element's frame
    const int cardRadius = 12;
    const int buttonRadius = 8;
    const int titleSize = 18;

private:
    AppTheme() = default;
};
