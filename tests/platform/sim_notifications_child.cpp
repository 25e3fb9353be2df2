// Runs without an application object at first: the simulated host's notifications must still
// wait until after the call that caused them, and arrive once an event loop runs.
// Exits 0 when they did; prints what went wrong otherwise.

#include "platform/sim/SimHost.h"

#include <QCoreApplication>

#include <cstdio>

using namespace vantermoor::platform;

int main(int argc, char **argv) {
    if (argc != 2) return 3;
    sim::SimHost host(QString::fromLocal8Bit(argv[1]));
    int activations = 0;
    int wakes = 0;
    int clicks = 0;
    host.workspace().observeActivation([&](const RunningApplication &) { ++activations; });
    host.workspace().observeWake([&] { ++wakes; });
    host.eventTaps().observeMouseDownInOtherApplications([&](MouseButton) { ++clicks; });

    host.workspace().activate(1342);
    host.wake();
    host.clickInOtherApplication(MouseButton::Left);
    if (activations + wakes + clicks != 0) {
        std::printf("delivered inside the call: %d activations, %d wakes, %d clicks\n", activations, wakes, clicks);
        return 1;
    }

    QCoreApplication application(argc, argv);
    QCoreApplication::sendPostedEvents();
    if (activations != 1 || wakes != 1 || clicks != 1) {
        std::printf("delivered later: %d activations, %d wakes, %d clicks\n", activations, wakes, clicks);
        return 2;
    }
    return 0;
}
