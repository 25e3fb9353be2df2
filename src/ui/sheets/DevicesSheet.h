#pragma once

#include "app/model/SheetRoute.h"
#include "services/AudioService.h"
#include "services/SystemGateway.h"
#include "ui/components/HoverButton.h"

#include <QList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;

namespace vantermoor {
class AppModel;
}

namespace vantermoor::ui {

class InfoNote;
class SettingsGroup;
class SheetActions;
class SheetPoll;

// One audio output of the devices sheet: its symbol, its name verbatim and, on the row of the
// system's default output, a check mark in the accent colour over a faint accent band. The whole
// row is the button; assistive tools read the name, with "，已选择" on the default output. The name
// takes the width the row has left, cut short there on one line (its tool tip then the whole name),
// and asks for none of its own.
class OutputRow : public HoverButton {
    Q_OBJECT

public:
    explicit OutputRow(AudioDeviceInfo device, QWidget *parent = nullptr);

    static constexpr int padding = 16;
    static constexpr int spacing = 12;
    static constexpr int symbolFrame = 20;
    static constexpr int fontSize = 13;

    const AudioDeviceInfo &device() const { return m_device; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Where the name is drawn in the row `box`.
    QRectF nameRect(const QRectF &box) const;
    // The whole name as the tool tip while the row cuts it.
    void offerWholeName();

    AudioDeviceInfo m_device;
    bool m_selected = false;
};

// One paired Bluetooth device: its badge (accent while connected), its name verbatim over
// "已连接" or "未连接", and at the end "已连接" or the button "连接".
class BluetoothRow : public QWidget {
    Q_OBJECT

public:
    BluetoothRow(BluetoothInfo device, QWidget *parent = nullptr);

    const BluetoothInfo &device() const { return m_device; }
    // Null for a connected device.
    QPushButton *connectButton() const { return m_connect; }

signals:
    void connectRequested(const QString &id);

private:
    BluetoothInfo m_device;
    QPushButton *m_connect = nullptr;
};

// The audio outputs and, once asked for, the paired Bluetooth devices. A click on an output makes
// it the system's default output; the check mark shows the default output as this sheet last read
// it from the system (when shown, every 3 seconds, after each choice), so a refused switch leaves
// it where the system still has it. "显示蓝牙设备" lists the paired devices; from then on every
// poll reloads them quietly, showing "正在读取…" while it reads. "连接" connects a device; every
// "连接" is disabled while a connection is in progress. The sheet never holds itself open.
class DevicesSheet : public QWidget {
    Q_OBJECT

public:
    // The Bluetooth area, in the order the states are decided.
    enum class BluetoothState { loading, list, requestedNoneFound, notRequested };

    DevicesSheet(AppModel &model, SheetRoute route, QWidget *parent = nullptr);

    static constexpr int pollMilliseconds = 3000;
    static constexpr int bluetoothListMaximumHeight = 180;

    // The default output as last read; absent when it could not be read.
    std::optional<std::uint32_t> outputID() const { return m_outputID; }
    BluetoothState bluetoothState() const;

    QList<OutputRow *> outputRows() const { return m_outputRows; }
    QLabel *noOutputsText() const { return m_noOutputs; }
    SettingsGroup *outputGroup() const { return m_outputs; }
    QPushButton *showBluetoothButton() const { return m_showBluetooth; }
    QWidget *loadingRow() const { return m_loading; }
    QScrollArea *bluetoothList() const { return m_bluetoothScroll; }
    QList<BluetoothRow *> bluetoothRows() const { return m_bluetoothRows; }
    InfoNote *bluetoothNote() const { return m_bluetoothNote; }
    SheetActions *actions() const { return m_actions; }
    SheetPoll *poll() const { return m_poll; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *bluetoothSection();
    // The model's lists again, then the default output from the system.
    void refresh();
    void readOutput();
    void choose(std::uint32_t id);
    void showOutputs();
    void showSelection();
    void showBluetooth();

    AppModel &m_model;
    std::optional<std::uint32_t> m_outputID;
    std::vector<AudioDeviceInfo> m_shownOutputs;
    std::vector<BluetoothInfo> m_shownBluetooth;

    SettingsGroup *m_outputs;
    QLabel *m_noOutputs;
    QList<OutputRow *> m_outputRows;
    QPushButton *m_showBluetooth;
    QWidget *m_loading;
    QScrollArea *m_bluetoothScroll;
    QWidget *m_bluetoothCard;
    QList<BluetoothRow *> m_bluetoothRows;
    InfoNote *m_bluetoothNote;
    SheetActions *m_actions;
    SheetPoll *m_poll;
};

} // namespace vantermoor::ui
