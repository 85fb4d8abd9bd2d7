// Test helper: answers every dialog of DialogSeam while alive and records what was asked.
//
//   DialogRecorder dialogs;
//   dialogs.answers.push_back({true, {}});      // the next question is answered Yes
//   ... drive the widgets ...
//   ASSERT_EQ(1, dialogs.requests.size());
//   EXPECT_EQ("Info", dialogs.requests[0].title);
//
// Requests beyond the queued answers get a default answer (No, no path).
#pragma once

#include "DialogSeam.h"

#include <deque>
#include <vector>

struct DialogRecorder {
    std::vector<DialogRequest> requests;
    std::deque<DialogAnswer> answers;

    DialogRecorder()
    {
        DialogSeam::SetAnswererForTests([this](const DialogRequest& request) {
            requests.push_back(request);
            if (answers.empty())
                return DialogAnswer{};
            DialogAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    ~DialogRecorder() { DialogSeam::SetAnswererForTests({}); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;
};
