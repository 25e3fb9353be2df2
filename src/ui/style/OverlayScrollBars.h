#pragma once

class QScrollBar;

namespace vantermoor::ui {

// Scroll bars laid over the content, as the Mac shows them: nothing until the content scrolls (or
// the pointer comes to the bar's edge), then a thin knob that fades out a moment after the
// scrolling stops. Under the pointer the knob widens over a faint track, and it stays while the
// pointer is there or the knob is held.
namespace OverlayScrollBars {

// How long a bar stays after the last scroll, and how long it takes to fade out.
struct Timing {
    int holdMilliseconds = 900;
    int fadeMilliseconds = 250;
};

// Changes the timing of every bar (tests make it immediate).
void setTiming(Timing timing);
Timing timing();

// Makes `bar` an overlay bar; `ApplicationStyle` does it for every scroll bar it polishes.
void attach(QScrollBar *bar);
void detach(QScrollBar *bar);

// How strongly `bar` shows now: 0 (hidden) to 1. A bar that is not an overlay bar shows fully.
double opacity(const QScrollBar *bar);
// Whether the knob is drawn in its wide form (pointer over the bar, or the knob held).
bool isExpanded(const QScrollBar *bar);

// Shows `bar` as scrolling does, and starts its wait before fading.
void flash(QScrollBar *bar);

} // namespace OverlayScrollBars

} // namespace vantermoor::ui
