// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// What the bench does to the screen to hide a program's picture and show it
// again, each step returning once the X server has carried it out: a window
// of its own over everything, a stand-in host window for a preview, unmapped
// and mapped again, and the X server's own screen saver.
class HidingScene
{
public:
    // The cover window is made here, unmapped, so that it exists before the
    // program under test is watched and its own drawing is never counted.
    HidingScene();
    ~HidingScene();

    HidingScene(const HidingScene &) = delete;
    HidingScene &operator=(const HidingScene &) = delete;

    bool isValid() const { return m_display != nullptr; }

    void cover();
    void uncover();

    // A plain mapped window for a preview to live in; its id, or 0.
    quint64 createHost(const QRect &geometry);
    void unmapHost();
    void mapHost();
    // A preview ends once its host is gone.
    void destroyHost();

    // `xset s activate` or `xset s reset`; false, with the reason, when xset failed.
    static bool serverSaver(bool on, QString *failure);

private:
    Display *m_display = nullptr;
    unsigned long m_cover = 0;
    unsigned long m_host = 0;
};
