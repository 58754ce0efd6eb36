#pragma once

#include <QString>

// The sample preview text of each OSD element, chosen by the element's name. A caption's length
// in characters (before the decimal pack) is the element's width in grid cells.
class OsdItemCaptionProvider {
public:
    enum class CaptionMode { Realistic };

    explicit OsdItemCaptionProvider(CaptionMode mode = CaptionMode::Realistic) : m_mode(mode) {}

    CaptionMode mode() const { return m_mode; }
    // The caption of the element called name; a name without a caption of its own is shown as itself.
    QString caption(const QString &name) const;

private:
    CaptionMode m_mode;
};
