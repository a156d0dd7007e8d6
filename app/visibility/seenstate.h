// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

// Whether a view's picture can be seen, from the reasons a platform has for
// it not to be (each one bit, as the platform numbers them), told to the
// view only when the answer changes: the view stops drawing while unseen
// and starts again once seen. A picture is seen until a reason says not.
class SeenState
{
public:
    using Report = std::function<void(bool seen)>;

    explicit SeenState(Report report);

    // Nothing is reported here: a batch of events sets its reasons first,
    // so that a window unmapped and mapped again in one batch is not
    // reported twice.
    void setUnseenBecause(unsigned reason, bool holds);
    // Reports the answer where it differs from the last one reported.
    void updateSeen();

    bool isSeen() const { return m_reasons == 0; }

private:
    Report m_report;
    unsigned m_reasons = 0;
    bool m_reportedSeen = true;
};
