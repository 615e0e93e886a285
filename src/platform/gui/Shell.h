#pragma once
#include <QPoint>
#include <functional>

class QWidget;

// The shell services: the input panel and tap-and-hold recognition.
namespace Shell {

void RaiseInputPanel(QWidget *window);
void LowerInputPanel(QWidget *window);

// Called from a left-button press at point (in window's coordinates): waits
// while the button stays down and reports whether it was held for the
// platform's press-and-hold interval. Right-clicks and the context-menu key
// are holds by themselves; their callers do not ask.
bool RecognizeHold(QWidget *window, QPoint point);

// Tests replace the recognition (a synthetic click cannot release the button
// while the press handler waits); an empty function restores the real one.
void SetHoldRecognizer(std::function<bool(QWidget *, QPoint)> recognizer);

} // namespace Shell
