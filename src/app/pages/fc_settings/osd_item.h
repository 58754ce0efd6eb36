#pragma once

#include "models/parameter.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <vector>

// One element of OSD screen 1: the three parameters that switch it on and place it on the
// character grid ("OSD1_" + name + "_EN", "_X", "_Y"), and the text the layout editor draws for it.
// A value: the records are copies of the vehicle's parameters at the time the item was made.
class OsdItem {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(Parameter enParam READ enParam CONSTANT)
    Q_PROPERTY(Parameter xParam READ xParam CONSTANT)
    Q_PROPERTY(Parameter yParam READ yParam CONSTANT)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    // The enable parameter holds exactly 1.0.
    Q_PROPERTY(bool enabled READ enabled CONSTANT)
    // The position on the grid, the values truncated toward zero (clamped, never cast).
    Q_PROPERTY(int column READ column CONSTANT)
    Q_PROPERTY(int row READ row CONSTANT)
    // False for a default-made item (no element).
    Q_PROPERTY(bool valid READ valid CONSTANT)

public:
    static inline const QString kScreenPrefix = QStringLiteral("OSD1_");

    OsdItem() = default;
    OsdItem(QString name, Parameter en, Parameter x, Parameter y);

    const QString &name() const { return m_name; }
    const Parameter &enParam() const { return m_en; }
    const Parameter &xParam() const { return m_x; }
    const Parameter &yParam() const { return m_y; }
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    bool enabled() const { return m_en.value() == 1.0; }
    int column() const;
    int row() const;
    bool valid() const { return !m_name.isEmpty(); }

    // Whether `name` is one of the position parameters of screen 1 ("OSD1_" ... "_EN"/"_X"/"_Y").
    static bool isItemParameter(const QString &name);
    // The elements of `params`, in the order their names first appear. A parameter name is split at
    // "_": the element is the parts between the first and the last, the last part the slot. Only
    // screen 1 counts; an element lacking one of the three slots is left out; the first parameter
    // of a name and slot wins. Captions start as the element name.
    static QList<OsdItem> derive(const std::vector<Parameter> &params);

    bool operator==(const OsdItem &o) const {
        return m_name == o.m_name && m_en == o.m_en && m_x == o.m_x && m_y == o.m_y && m_caption == o.m_caption;
    }
    bool operator!=(const OsdItem &o) const { return !(*this == o); }

private:
    QString m_name;
    Parameter m_en;
    Parameter m_x;
    Parameter m_y;
    QString m_caption;
};

Q_DECLARE_METATYPE(OsdItem)
