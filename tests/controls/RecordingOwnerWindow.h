// An owner window for control tests: records every message posted to it, in arrival order.
#pragma once

#include <QCoreApplication>
#include <QWidget>
#include <vector>

#include "controls/window/CWnd.h"

class RecordingOwnerWindow : public QWidget, public CWnd {
public:
    RecordingOwnerWindow() : CWnd(this) {}

    struct Post {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const Post&) const = default;
    };
    std::vector<Post> posts;

    // Delivers what is queued and hands back the log, emptied for the next step.
    std::vector<Post> take() {
        QCoreApplication::sendPostedEvents();
        std::vector<Post> taken;
        taken.swap(posts);
        return taken;
    }

protected:
    LRESULT onAppMessage(const AppMessage& m) override {
        posts.push_back({m.message, m.wParam, m.lParam});
        return 0;
    }
};
