// The idle gauge's own drawing, without the window system: frames of a
// 900 x 43 gauge drawn into an image, empty and 40 % full.
//   burb_bench_gauge [frames]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "ui/LiquidGauge.h"

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;
    for (double progress : {0.0, 0.4}) {
        burb::LiquidGauge gauge;
        gauge.resize(900, 43);
        gauge.setProgress(progress);
        double t = 0;
        gauge.setClock([&t] { return t; });
        QImage target(gauge.size(), QImage::Format_RGB32);
        gauge.render(&target); // the first frame prepares the cached layers
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < frames; ++i) {
            t += burb::LiquidGauge::calmFrameMs / 1000.0;
            gauge.render(&target);
        }
        std::printf("gauge %.0f %% full: %.1f us per frame (mean of %d)\n", progress * 100,
            clock.nsecsElapsed() / 1e3 / frames, frames);
    }
    return 0;
}
