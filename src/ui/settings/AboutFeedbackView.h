#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vantermoor {

class AppModel;

namespace ui {

class UpdateSettingsView;

// The settings page "about" (版本与反馈): the product with its version and build, a copy of the
// version report for support, how the application runs, the software-update settings, and the
// feedback address with its copy button.
//
// The two copy buttons read "已复制" once their copy was confirmed (the clipboard reads back what
// was written) and keep it for the life of the page: the settings root builds the page anew on
// every visit, which shows their first labels again.
class AboutFeedbackView : public QWidget {
    Q_OBJECT

public:
    explicit AboutFeedbackView(AppModel &model, QWidget *parent = nullptr);

    // The product's support address, shown and copied verbatim.
    static const QString feedbackAddress;

    // The version and build as the page shows them: "0.7.0（21）".
    QString versionText() const { return m_versionText; }
    // The report "复制版本信息" copies: the product, its version text, and on a second line the
    // operating system's version as the system words it (no line feed at the end).
    QString versionReport() const;

    bool copiedVersion() const { return m_copiedVersion; }
    bool copiedEmail() const { return m_copiedEmail; }
    QLabel *cardVersionLabel() const { return m_cardVersion; }
    QPushButton *copyVersionButton() const { return m_copyVersion; }
    QPushButton *copyEmailButton() const { return m_copyEmail; }
    UpdateSettingsView *updateSettings() const { return m_updates; }

private:
    void copyVersion();
    void copyEmail();

    AppModel &m_model;
    QString m_versionText;
    bool m_copiedVersion = false;
    bool m_copiedEmail = false;
    QLabel *m_cardVersion;
    QPushButton *m_copyVersion;
    QPushButton *m_copyEmail;
    UpdateSettingsView *m_updates;
};

} // namespace ui

} // namespace vantermoor
