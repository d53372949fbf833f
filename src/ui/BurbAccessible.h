#pragma once

class QWidget;

// How the window looks to assistive tools (AT-SPI on Linux): the window is
// a frame, each card a group named by its heading, the gauge a progress
// bar, the announcer a notification, and pictures that only decorate are
// left out of the tree, as are labels with nothing to say.
namespace burb::BurbAccessible {

// Registers the window's own interfaces with Qt; calling it again does nothing.
void install();

// A widget that only decorates (the percentage beside the gauge repeats the
// gauge's value, say). Symbols, the frog, the busy light and the «Ква»
// bubble are decorative by their kind.
void setDecorative(QWidget *widget);
bool isDecorative(const QWidget *widget);

} // namespace burb::BurbAccessible
