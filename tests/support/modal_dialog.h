#pragma once
// Answers the next modal dialog of a given kind from a test, once the
// command under test has opened it: a timer looks for it while the
// dialog's own event loop runs.
#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class ModalAnswer : public QObject {
public:
    // action runs once, on the first modal dialog of kind T; it must close it.
    template <typename T>
    static std::shared_ptr<ModalAnswer> on(std::function<void(T*)> action)
    {
        auto answer = std::make_shared<ModalAnswer>();
        answer->check_ = [answer = answer.get(), action = std::move(action)] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                answer->timer_.stop();
                answer->done_ = true;
                action(dialog);
            }
        };
        connect(&answer->timer_, &QTimer::timeout, answer.get(), [a = answer.get()] { a->check_(); });
        answer->timer_.start(10);
        return answer;
    }

    // Whether the dialog came and was answered.
    bool done() const { return done_; }

private:
    QTimer timer_;
    std::function<void()> check_;
    bool done_ = false;
};
