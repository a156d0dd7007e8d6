// SPDX-License-Identifier: MIT
#pragma once

#include "nativewindow.h"

#include <QtGlobal>

#include <functional>
#include <memory>

// Whether anybody can see a view's picture, as the windowing system tells
// it: the view is told so that it draws nothing while nobody can. One
// implementation per platform, chosen by the build; on Linux the toolkit's
// platform chooses X11's or Wayland's when the watch is made.
//
// X11: the view's window fully obscured, the preview's host or one of its
// ancestors not mapped, the X server's own screen saver on, the display
// asleep (DPMS, asked for once a second). Wayland: the view's output
// powered off, or none of its frames shown. Windows: the display off, the
// preview's host hidden or its top-level window minimised.
class PictureVisibility
{
public:
    // Called with the new answer whenever it changes, from the constructor
    // on: a picture that nobody can see at the start is reported there.
    using Report = std::function<void(bool seen)>;

    // `view` is the view's own native window, made but best not yet shown;
    // `host` the preview's host window, or 0 for a window of its own.
    PictureVisibility(NativeWindow view, NativeWindow host, Report report);
    ~PictureVisibility();

    PictureVisibility(const PictureVisibility &) = delete;
    PictureVisibility &operator=(const PictureVisibility &) = delete;

    // A message that the toolkit handed to the view's nativeEvent; true
    // when it was one of ours, which then sets *result.
    bool nativeMessage(void *message, qintptr *result);

    class Watch; // the platform's side

private:
    std::unique_ptr<Watch> m_watch;
};

// What QWidget::nativeEvent takes for its result.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using NativeEventResult = qintptr;
#else
using NativeEventResult = long;
#endif

// Hands a nativeEvent on to `visibility`, which may be null.
inline bool passNativeEvent(PictureVisibility *visibility, void *message, NativeEventResult *result)
{
    if (!visibility)
        return false;
    qintptr answer = 0;
    if (!visibility->nativeMessage(message, &answer))
        return false;
    *result = NativeEventResult(answer);
    return true;
}
