#pragma once
// The progress dialog of a fetch-all run.
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class TF_ZENDLG : public QDialog {
    Q_OBJECT
public:
    // owner: the main window; total: the rows the run fetches; stop: asks
    // the run's workers to stop.
    TF_ZENDLG(QWidget* owner, int total, std::function<void()> stop);

    // Rows fetched so far by both workers; setting it shows the count and
    // advances the bar by one step.
    int Kensu() const { return FKensu; }
    void setKensu(int value);

    // Stops the workers, tells the user, and closes with the result Cancel.
    void CancelBtnClick();
    // Blinks LBL_RUN.
    void Timer1Timer();
    // Esc and the window's close control act like Cancel.
    void reject() override;

private:
    // Holds the count's painting back for a moment (see the .cpp).
    void paintCountSoon();

    QLabel* LBL_RUN = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QProgressBar* PB = nullptr;
    QLabel* LBL_KENSU = nullptr;
    QPushButton* CancelBtn = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* countPaint_ = nullptr;

    int total_;
    std::function<void()> stop_;
    int FKensu = 0;
    bool cancelling_ = false;
};
