// When and how the main window is first shown, and what a maximise request
// does before and after that.
#pragma once

namespace sorvanta {

class WindowStart {
public:
    enum class Action { Nothing, ShowMinimised, ShowMaximised, Maximise };

    // The start page's first navigation completed.
    Action navigationFinished();
    // The start-up hook asked for the window to be maximised.
    Action maximiseRequested();

private:
    bool shown_ = false;
    bool startMaximised_ = false;  // start state: minimised until a request comes
};

}  // namespace sorvanta
