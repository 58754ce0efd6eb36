#pragma once

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

// The colours offered for the flight track, in display order: three runs of the same six hues
// (blue, red, green, orange, purple, brown), medium, dark and light. The first is the default.
// QML: the singleton TrackLinePalette (module Skyvane.Core), `colors`.
class TrackLinePalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList colors READ colorsVariant CONSTANT)

public:
    static constexpr std::array<QRgb, 18> kColors{
        0xFF2196F3, 0xFFF44336, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFF795548, 0xFF1976D2, 0xFFD32F2F, 0xFF388E3C,
        0xFFF57C00, 0xFF7B1FA2, 0xFF5D4037, 0xFF64B5F6, 0xFFE57373, 0xFF81C784, 0xFFFFB74D, 0xFFBA68C8, 0xFFA1887F,
    };

    explicit TrackLinePalette(QObject *parent = nullptr) : QObject(parent) {}

    static QVariantList colorsVariant() {
        QVariantList list;
        for (QRgb c : kColors)
            list << QColor::fromRgba(c);
        return list;
    }
};
