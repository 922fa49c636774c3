#pragma once
// Runs what is already queued on the main thread, instead of waiting a while
// for it: a check that something did not happen, made after this, sees every
// queued call and zero-time timer that the action before it had left behind.
#include <QCoreApplication>

inline void deliverPostedEvents()
{
    // A delivered event may post another; a few rounds take those as well.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
