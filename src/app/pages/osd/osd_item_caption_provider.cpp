/*
 * Builds the sample text of each known element once, in a shared table, and hands it out by
 * element name. A caption mixes plain letters with font glyph codes, each code stored as one
 * character of that value. Several names can share one caption, and a name missing from the table
 * is returned unchanged.
 */
#include "osd_item_caption_provider.h"

#include <QHash>

#include <initializer_list>

namespace {

// Builds a caption from literal text and single glyph codes.
struct Part {
    Part(const char *text) : value(QString::fromLatin1(text)) {}
    // One code makes one character, so {145, "11.8", 6} joins to six characters and counts as six
    // grid cells.
    Part(int code) : value(QChar(code)) {}
    QString value;
};

QString join(std::initializer_list<Part> parts) {
    QString s;
    for (const Part &p : parts)
        s += p.value;
    return s;
}

const QHash<QString, QString> &captions() {
    // Filled on the first call and constant afterwards, so the returned reference stays valid for
    // later callers.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        // Stores the same caption under each name in the list. A name added twice would keep only
        // the later caption.
        const auto add = [&t](std::initializer_list<const char *> names, const QString &caption) {
            for (const char *n : names)
                t.insert(QString::fromLatin1(n), caption);
        };
        add({"ASPEED", "ASPD1", "ASPD2"}, join({225, "10", 159}));
        add({"ESCRPM"}, join({"10", 75, 224}));
        add({"HDOP"}, join({189, 190, "10.2"}));
        add({"ALTITUDE"}, join({"11", 177}));
        add({"BAT_VOLT", "BAT2_VLT", "RESTVOLT"}, join({145, "11.8", 6}));
        add({"RSSI"}, join({1, "93"}));
        add({"CURRENT", "CURRENT2", "ESCAMPS"}, join({"8.3", 154}));
        add({"FLTMODE"}, join({"STAB", 233}));
        add({"SATS"}, join({30, 31, "13"}));
        add({"BATUSED", "BAT2USED"}, join({"125", 7}));
        // Nine codes give nine cells, with 38, 126 and 39 as the centre three.
        add({"HORIZON"}, join({132, 132, 132, 38, 126, 39, 132, 132, 132}));
        add({"COMPASS"}, join({24, 29, 28, 29, 26, 29, 28, 29, 25}));
        add({"GPSLONG"}, join({167, "  30.5003901"}));
        add({"GPSLAT"}, join({166, "  50.3534305"}));
        add({"HOME"}, join({191, 96, " 101", 185}));
        add({"GSPEED"}, join({226, 96, " 17", 161}));
        add({"PITCH"}, join({237, " 10", 168}));
        add({"ROLL"}, join({235, "  3", 168}));
        add({"VSPEED"}, join({163, " 0", 159}));
        add({"THROTTLE"}, join({"0", 37}));
        add({"HEADING"}, join({"32", 168}));
        add({"LINK_Q"}, join({"99", 248}));
        add({"RNGF"}, join({247, " 1.23", 185}));
        add({"FENCE"}, join({245}));
        add({"AVGCELLV", "CELLVOLT"}, join({145, "3.85", 6}));
        add({"VTX_PWR"}, join({"25", 244}));
        add({"CALLSIGN"}, join({"TOPGUN"}));
        add({"PLUSCODE"}, join({"MP97+Q6H"}));
        // The spaces are part of the width: they hold the two outer glyphs apart and count as
        // cells.
        add({"SIDEBARS"}, join({19, "           ", 19}));
        add({"CLK"}, join({188, "12:00"}));
        add({"ATEMP", "BTEMP", "TEMP", "ESCTEMP"}, join({"25", 14}));
        add({"EFF"}, join({242, "100", 7}));
        add({"CLIMBEFF"}, join({236, 242, "2.1", 185}));
        add({"FLTIME"}, join({156, "03:00"}));
        add({"DIST"}, join({34}));
        add({"XTRACK"}, join({238}));
        return t;
    }();
    return table;
}

} // namespace

QString OsdItemCaptionProvider::caption(const QString &name) const {
    // Every mode shows the same samples.
    return captions().value(name, name);
}
