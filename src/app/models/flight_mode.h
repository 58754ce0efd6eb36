#pragma once

#include <QString>

#include <span>

// Flight-mode lookup tables: MAVLink custom-mode numbers and CRSF mode texts to mode names,
// and mode names back to numbers. Constants and static lookups only.
class FlightMode {
public:
    FlightMode() = delete;

    struct Entry {
        int number;
        const char *name;
    };
    struct CrsfEntry {
        const char *prefix;
        const char *name;
    };

    // Custom-mode table in ascending number order (number 9 has no entry).
    static std::span<const Entry> customModes();
    // CRSF prefixes in the order they are tried.
    static std::span<const CrsfEntry> crsfPrefixes();

    // "UNKNOWN" for a negative or unmapped number (an unmapped one is logged).
    static QString getMavlinkModeName(int number);
    // The number of the first entry whose name matches exactly (case counts), else -1.
    static int getModeNumber(const QString &name);
    // The name of the first prefix the text starts with, else "UNKNOWN".
    static QString getCrsfModeName(const QString &text);
};
