/*
 * Builds the starting state of the simulated Mac as one JSON object. Two raw-string documents hold
 * the data: the main one with preferences, power, audio, displays, libraries, runtime classes,
 * workspace, Bluetooth and the remaining sections, and a smaller one with the software-update
 * framework's part. decodeDefaultMac parses both, copies the update keys from the second's "info"
 * into "bundle.info", and adds its "updates" section as a new top-level key. defaultMacState runs
 * that merge once per process and hands every caller its own copy, so one caller's edits never
 * reach another caller or a later reset.
 */
#include "platform/sim/DefaultMac.h"

#include "core/Json.h"

namespace vantermoor::platform::sim {

namespace {

// Kept as a JSON document so that it reads like the state file it becomes.
//  - Preference values are tagged by their kind ({"boolean": true}); a domain's "managed" values
//    are forced by device management and win over the user's.
//  - Power settings are the sections of the power tool's settings listing, in its order; the
//    capabilities are what the tool's capability listing names for each source.
//  - Audio properties are keyed "selector/scope/element"; streams by scope.
//  - Display modes carry their IO mode ids; "configuredMode" is the saved configuration.
//  - Runtime classes belong to the library that brings them; their methods say which value they
//    read or write, or which structure they fill.
constexpr char kDocument[] = R"json({
  "version": 1,
  "preferences": {
    "NSGlobalDomain": {"values": {
      "AppleLanguages": {"other": "array"},
      "AppleLocale": {"string": "zh_CN"},
      "AppleShowScrollBars": {"string": "Automatic"}
    }},
    "com.apple.finder": {"values": {
      "FXPreferredViewStyle": {"string": "icnv"},
      "ShowPathbar": {"boolean": true}
    }},
    "com.apple.dock": {"values": {
      "autohide": {"boolean": false},
      "orientation": {"string": "bottom"},
      "show-recents": {"boolean": true},
      "tilesize": {"real": 48}
    }},
    "com.apple.WindowManager": {"values": {
      "EnableStandardClickToShowDesktop": {"boolean": false},
      "GloballyEnabled": {"boolean": false},
      "StageManagerHideWidgets": {"boolean": false},
      "StandardHideWidgets": {"boolean": false}
    }},
    "com.apple.spaces": {"values": {
      "spans-displays": {"boolean": false}
    }}
  },
  "power": {
    "providingSource": "AC Power",
    "battery": {"percent": 82, "charging": true},
    "assertions": [],
    "nextAssertionID": 31001,
    "settings": {
      "Battery Power": [
        ["Sleep On Power Button", "1"], ["lowpowermode", "0"], ["standby", "1"], ["ttyskeepawake", "1"],
        ["hibernatemode", "3"], ["powernap", "1"], ["hibernatefile", "/var/vm/sleepimage"], ["displaysleep", "2"],
        ["womp", "0"], ["networkoversleep", "0"], ["sleep", "1"], ["lessbright", "1"], ["tcpkeepalive", "1"],
        ["disksleep", "10"]
      ],
      "AC Power": [
        ["Sleep On Power Button", "1"], ["lowpowermode", "0"], ["highpowermode", "0"], ["standby", "1"],
        ["ttyskeepawake", "1"], ["hibernatemode", "3"], ["powernap", "1"], ["hibernatefile", "/var/vm/sleepimage"],
        ["displaysleep", "10"], ["womp", "1"], ["networkoversleep", "0"], ["sleep", "1"], ["tcpkeepalive", "1"],
        ["disksleep", "10"]
      ]
    },
    "capabilities": {
      "Battery Power": ["displaysleep", "disksleep", "sleep", "womp", "lessbright", "standby", "powernap",
                        "ttyskeepawake", "hibernatemode", "hibernatefile", "tcpkeepalive", "lowpowermode"],
      "AC Power": ["displaysleep", "disksleep", "sleep", "womp", "standby", "powernap", "ttyskeepawake",
                   "hibernatemode", "hibernatefile", "tcpkeepalive", "lowpowermode", "highpowermode"]
    }
  },
  "audio": {
    "defaultInput": 48,
    "defaultOutput": 42,
    "devices": [
      {"id": 42, "name": "MacBook Pro扬声器", "streams": {"outp": [43]}, "properties": {
        "volm/outp/0": {"float": 0.5, "settable": true},
        "mute/outp/0": {"uint32": 0, "settable": true}}},
      {"id": 46, "name": "外置耳机", "streams": {"outp": [47]}, "properties": {
        "volm/outp/0": {"float": 0.35, "settable": true},
        "mute/outp/0": {"uint32": 0, "settable": true}}},
      {"id": 48, "name": "MacBook Pro麦克风", "streams": {"inpt": [49]}, "properties": {
        "volm/inpt/0": {"float": 0.75, "settable": true},
        "mute/inpt/0": {"uint32": 0, "settable": true}}},
      {"id": 55, "name": "LG UltraFine Display Audio", "streams": {"outp": [56]}, "properties": {
        "volm/outp/1": {"float": 0.6, "settable": true},
        "volm/outp/2": {"float": 0.6, "settable": true}}},
      {"id": 63, "name": "Yeti Stereo Microphone", "streams": {"inpt": [64], "outp": [65]}, "properties": {
        "volm/inpt/0": {"float": 0.6, "settable": true},
        "volm/outp/0": {"float": 0.7, "settable": true}}}
    ]
  },
  "displays": {
    "main": 1,
    "list": [
      {"id": 1, "screenName": "内建视网膜显示器", "builtIn": true, "vendor": 1552, "model": 41237, "serial": 4251086178,
       "online": true, "active": true, "asleep": false, "mirrored": false, "brightness": 0.62,
       "currentMode": 107, "configuredMode": 107, "modes": [
        {"id": 101, "width": 1024, "height": 665, "pixelWidth": 2048, "pixelHeight": 1330, "refreshRate": 120, "usable": true},
        {"id": 102, "width": 1024, "height": 665, "pixelWidth": 2048, "pixelHeight": 1330, "refreshRate": 60, "usable": true},
        {"id": 103, "width": 1147, "height": 745, "pixelWidth": 2294, "pixelHeight": 1490, "refreshRate": 120, "usable": true},
        {"id": 104, "width": 1147, "height": 745, "pixelWidth": 2294, "pixelHeight": 1490, "refreshRate": 60, "usable": true},
        {"id": 105, "width": 1352, "height": 878, "pixelWidth": 2704, "pixelHeight": 1756, "refreshRate": 120, "usable": true},
        {"id": 106, "width": 1352, "height": 878, "pixelWidth": 2704, "pixelHeight": 1756, "refreshRate": 60, "usable": true},
        {"id": 107, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120, "usable": true},
        {"id": 108, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 60, "usable": true},
        {"id": 109, "width": 1512, "height": 982, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 59.94, "usable": true},
        {"id": 110, "width": 1512, "height": 982, "pixelWidth": 1512, "pixelHeight": 982, "refreshRate": 120, "usable": true},
        {"id": 111, "width": 1800, "height": 1169, "pixelWidth": 3600, "pixelHeight": 2338, "refreshRate": 120, "usable": true},
        {"id": 112, "width": 1800, "height": 1169, "pixelWidth": 3600, "pixelHeight": 2338, "refreshRate": 60, "usable": true},
        {"id": 113, "width": 3024, "height": 1964, "pixelWidth": 3024, "pixelHeight": 1964, "refreshRate": 120, "usable": false},
        {"id": 115, "width": 1147, "height": 745, "pixelWidth": 2294, "pixelHeight": 1490, "refreshRate": 120, "usable": true}
      ]},
      {"id": 2, "screenName": "LG UltraFine", "builtIn": false, "vendor": 7789, "model": 23409, "serial": 370114,
       "online": true, "active": true, "asleep": false, "mirrored": false, "brightness": 0.8,
       "currentMode": 207, "configuredMode": 207, "modes": [
        {"id": 201, "width": 1280, "height": 720, "pixelWidth": 2560, "pixelHeight": 1440, "refreshRate": 60, "usable": true},
        {"id": 202, "width": 1600, "height": 900, "pixelWidth": 3200, "pixelHeight": 1800, "refreshRate": 60, "usable": true},
        {"id": 203, "width": 1920, "height": 1080, "pixelWidth": 3840, "pixelHeight": 2160, "refreshRate": 60, "usable": true},
        {"id": 204, "width": 1920, "height": 1080, "pixelWidth": 3840, "pixelHeight": 2160, "refreshRate": 59.94, "usable": true},
        {"id": 205, "width": 1920, "height": 1080, "pixelWidth": 1920, "pixelHeight": 1080, "refreshRate": 60, "usable": true},
        {"id": 206, "width": 2048, "height": 1152, "pixelWidth": 4096, "pixelHeight": 2304, "refreshRate": 60, "usable": true},
        {"id": 207, "width": 2560, "height": 1440, "pixelWidth": 5120, "pixelHeight": 2880, "refreshRate": 60, "usable": true},
        {"id": 208, "width": 2560, "height": 1440, "pixelWidth": 5120, "pixelHeight": 2880, "refreshRate": 59.94, "usable": true},
        {"id": 209, "width": 2560, "height": 1440, "pixelWidth": 2560, "pixelHeight": 1440, "refreshRate": 60, "usable": true},
        {"id": 210, "width": 2880, "height": 1620, "pixelWidth": 5760, "pixelHeight": 3240, "refreshRate": 60, "usable": true},
        {"id": 211, "width": 3840, "height": 2160, "pixelWidth": 3840, "pixelHeight": 2160, "refreshRate": 60, "usable": true},
        {"id": 212, "width": 5120, "height": 2880, "pixelWidth": 5120, "pixelHeight": 2880, "refreshRate": 60, "usable": true},
        {"id": 213, "width": 640, "height": 480, "pixelWidth": 640, "pixelHeight": 480, "refreshRate": 60, "usable": false},
        {"id": 214, "width": 800, "height": 600, "pixelWidth": 800, "pixelHeight": 600, "refreshRate": 60, "usable": true}
      ]}
    ]
  },
  "libraries": {
    "/System/Library/PrivateFrameworks/DisplayServices.framework/DisplayServices": {
      "symbols": ["DisplayServicesGetBrightness", "DisplayServicesSetBrightness"]},
    "/System/Library/PrivateFrameworks/CoreBrightness.framework/CoreBrightness": {"symbols": []},
    "/System/Library/PrivateFrameworks/login.framework/login": {"symbols": ["SACLockScreenImmediate"]}
  },
  "objectRuntime": {
    "classes": {
      "CBBlueLightClient": {
        "library": "/System/Library/PrivateFrameworks/CoreBrightness.framework/CoreBrightness",
        "rootObject": true,
        "methods": {
          "supported": {"returns": "B", "arguments": ["@", ":"], "reads": "supported"},
          "setEnabled:": {"returns": "B", "arguments": ["@", ":", "B"], "writes": "enabled"},
          "getBlueLightStatus:": {"returns": "B", "arguments": ["@", ":", "^{StatusData=BBBi{Schedule={Time=ii}{Time=ii}}QB}"],
                                  "fills": "blueLightStatus"},
          "setStrength:commit:": {"returns": "B", "arguments": ["@", ":", "f", "B"]}
        },
        "values": {"supported": true, "available": true, "enabled": false}
      },
      "CBTrueToneClient": {
        "library": "/System/Library/PrivateFrameworks/CoreBrightness.framework/CoreBrightness",
        "rootObject": true,
        "methods": {
          "supported": {"returns": "B", "arguments": ["@", ":"], "reads": "supported"},
          "available": {"returns": "B", "arguments": ["@", ":"], "reads": "available"},
          "enabled": {"returns": "B", "arguments": ["@", ":"], "reads": "enabled"},
          "setEnabled:": {"returns": "B", "arguments": ["@", ":", "B"], "writes": "enabled"}
        },
        "values": {"supported": true, "available": true, "enabled": true}
      }
    }
  },
  "workspace": {
    "frontmost": 1203,
    "nextPid": 2001,
    "applications": [
      {"pid": 398, "bundleIdentifier": "com.apple.dock", "bundleLocation": "/System/Library/CoreServices/Dock.app",
       "name": "程序坞", "executable": "Dock", "policy": "accessory", "hidden": false, "terminated": false, "keepAlive": true},
      {"pid": 402, "bundleIdentifier": "com.apple.systemuiserver", "bundleLocation": "/System/Library/CoreServices/SystemUIServer.app",
       "name": "SystemUIServer", "executable": "SystemUIServer", "policy": "accessory", "hidden": false, "terminated": false, "keepAlive": true},
      {"pid": 412, "bundleIdentifier": "com.apple.finder", "bundleLocation": "/System/Library/CoreServices/Finder.app",
       "name": "访达", "executable": "Finder", "policy": "regular", "hidden": false, "terminated": false, "keepAlive": true},
      {"pid": 437, "bundleIdentifier": "com.apple.controlcenter", "bundleLocation": "/System/Library/CoreServices/ControlCenter.app",
       "name": "控制中心", "executable": "ControlCenter", "policy": "accessory", "hidden": false, "terminated": false, "keepAlive": true},
      {"pid": 1203, "bundleIdentifier": "com.apple.Safari", "bundleLocation": "/Applications/Safari.app",
       "name": "Safari浏览器", "executable": "Safari", "policy": "regular", "hidden": false, "terminated": false, "keepAlive": false},
      {"pid": 1288, "bundleIdentifier": "com.apple.Music", "bundleLocation": "/System/Applications/Music.app",
       "name": "音乐", "executable": "Music", "policy": "regular", "hidden": false, "terminated": false, "keepAlive": false},
      {"pid": 1342, "bundleIdentifier": "com.apple.Notes", "bundleLocation": "/System/Applications/Notes.app",
       "name": "备忘录", "executable": "Notes", "policy": "regular", "hidden": false, "terminated": false, "keepAlive": false},
      {"pid": 1410, "bundleIdentifier": "com.apple.Terminal", "bundleLocation": "/System/Applications/Utilities/Terminal.app",
       "name": "终端", "executable": "Terminal", "policy": "regular", "hidden": true, "terminated": false, "keepAlive": false}
    ],
    "installed": [
      {"bundleIdentifier": "com.apple.finder", "location": "/System/Library/CoreServices/Finder.app", "name": "访达", "executable": "Finder"},
      {"bundleIdentifier": "com.apple.Safari", "location": "/Applications/Safari.app", "name": "Safari浏览器", "executable": "Safari"},
      {"bundleIdentifier": "com.apple.Music", "location": "/System/Applications/Music.app", "name": "音乐", "executable": "Music"},
      {"bundleIdentifier": "com.apple.Notes", "location": "/System/Applications/Notes.app", "name": "备忘录", "executable": "Notes"},
      {"bundleIdentifier": "com.apple.Terminal", "location": "/System/Applications/Utilities/Terminal.app", "name": "终端", "executable": "Terminal"},
      {"bundleIdentifier": "com.apple.shortcuts", "location": "/System/Applications/Shortcuts.app", "name": "快捷指令", "executable": "Shortcuts"},
      {"bundleIdentifier": "com.apple.systempreferences", "location": "/System/Applications/System Settings.app", "name": "系统设置", "executable": "System Settings"},
      {"bundleIdentifier": "com.apple.ScreenSaver.Engine", "location": "/System/Library/CoreServices/ScreenSaverEngine.app", "name": "ScreenSaverEngine", "executable": "ScreenSaverEngine"},
      {"bundleIdentifier": "com.apple.dt.Xcode", "location": "/Applications/Xcode.app", "name": "Xcode", "executable": "Xcode"}
    ],
    "volumes": [
      {"path": "/", "name": "Macintosh HD", "ejectable": false, "internal": true, "hidden": false},
      {"path": "/System/Volumes/Data", "name": "Data", "ejectable": false, "internal": true, "hidden": true},
      {"path": "/Volumes/旅行备份", "name": "旅行备份", "ejectable": true, "internal": false, "hidden": false}
    ],
    "opened": [],
    "relaunches": [],
    "ejected": []
  },
  "bluetooth": {
    "authorization": "allowedAlways",
    "devices": [
      {"address": "f0-d1-a9-3c-5e-71", "name": "妙控键盘", "connected": true, "inRange": true},
      {"address": "f0-d1-a9-3c-8b-02", "name": "妙控鼠标", "connected": true, "inRange": true},
      {"address": "ac-3c-0b-12-34-56", "name": "AirPods Pro", "connected": false, "inRange": true},
      {"address": "58-d3-49-0a-77-10", "name": "Bose QC45", "connected": false, "inRange": false}
    ]
  },
  "accessibility": {"trusted": false, "prompts": 0},
  "loginItem": {"status": "notRegistered", "requiresApproval": false, "launchedAsLoginItem": false},
  "hotKeys": {
    "takenByOthers": [
      {"keyCode": 49, "modifiers": 256, "owner": "聚焦"},
      {"keyCode": 49, "modifiers": 4096, "owner": "输入法"}
    ]
  },
  "screen": {"locks": 0},
  "bundle": {
    "info": {
      "CFBundleIdentifier": "com.vantermoor.app",
      "CFBundleName": "青禾小舟",
      "CFBundleDisplayName": "青禾小舟",
      "CFBundleShortVersionString": "0.7.0",
      "CFBundleVersion": "70",
      "CFBundleIconFile": "AppIcon.svg",
      "LSMinimumSystemVersion": "14.0",
      "LSUIElement": true
    }
  },
  "shortcuts": {
    "installed": [
      {"name": "发送我的位置", "identifier": "5B0B0D55-1C76-4F43-8D5E-3E2E6D4B9A10"},
      {"name": "番茄钟", "identifier": "9E2C4F8A-7B1D-4C2E-A3F5-0D6B8E1C2A47"}
    ]
  },
  "focus": {"mode": ""},
  "faults": {"tools": [], "calls": []},
  "lagging": []
})json";

// The software-update framework: the bundle's update settings (merged into "bundle.info"), and
// "updates" with the framework's stored settings (downloads and the system profile left on, as
// an earlier version may have left them), the simulated user's answer to its dialogs, the feeds
// it can reach by address (items: build number, shown version, the systems they run on, the
// public key they are signed with), the system version it compares against (with its build: the
// version the Mac reports, "Version 14.5 (Build 23F79)"), and a record of every feed request and
// installation.
constexpr char kUpdates[] = R"json({
  "info": {
    "SUFeedURL": "https://updates.vantermoor.example/appcast.xml",
    "SUPublicEDKey": "jtmocOGcePkYH6xNjvG9mzYuQiU981Z8TixFaXvxSvU=",
    "SURequireSignedFeed": true,
    "SUVerifyUpdateBeforeExtraction": true
  },
  "updates": {
    "systemVersion": "14.5",
    "systemBuild": "23F79",
    "automaticallyChecks": false,
    "automaticallyDownloads": true,
    "sendsSystemProfile": true,
    "userChoice": "install",
    "feeds": {
      "https://updates.vantermoor.example/appcast.xml": {"items": [
        {"version": "70", "displayVersion": "0.7.0", "minimumSystemVersion": "14.0",
         "signedBy": "jtmocOGcePkYH6xNjvG9mzYuQiU981Z8TixFaXvxSvU="}
      ]}
    },
    "requests": [],
    "installations": []
  }
})json";

// Merges the two documents into one state object. The main document is parsed first, so the update
// document only adds keys to it or replaces them; nothing from the main document is removed. The
// steps below read nested objects out, edit the copies and write them back, because Qt's JSON
// objects are values and editing an extracted copy leaves its parent as it was.
QJsonObject decodeDefaultMac() {
    // The literal contains no NUL before its end, so the byte array built from it holds the whole
    // document, including the UTF-8 names of devices, applications and volumes. The result is kept
    // non-const because the bundle section and the update section are inserted into it further
    // down.
    QJsonObject state = json::decode(QByteArray(kDocument));
    // The update document is only read from. Its "info" part and its "updates" part go to two
    // different places in the merged state: the first into the bundle's information dictionary,
    // the second to the top level.
    const QJsonObject updates = json::decode(QByteArray(kUpdates));
    // The bundle section is copied out as a separate object. If the main document had no "bundle"
    // key, toObject would give an empty object, and the insertion further down would then create a
    // bundle whose information dictionary holds only the update keys.
    QJsonObject bundle = state.value(QStringLiteral("bundle")).toObject();
    // A second copy, one level deeper. Writing into this copy does not change `bundle`, which is
    // why both copies are stored back in order, innermost first, once the loop has finished.
    QJsonObject info = bundle.value(QStringLiteral("info")).toObject();
    // The update framework's bundle settings: the feed address, its public key and the two
    // switches that require a signed feed and verification before extraction. These four settings
    // are what the simulated framework reads from the information dictionary.
    const QJsonObject updateInfo = updates.value(QStringLiteral("info")).toObject();
    // Each key of the update "info" is inserted into the bundle's information dictionary. Insert
    // replaces a key that is already present, so the update document wins any clash. With the
    // shown data there is no clash: the bundle's eight keys (identifier, names, both versions,
    // icon, minimum system and LSUIElement) plus these four give twelve.
    for (auto entry = updateInfo.begin(); entry != updateInfo.end(); ++entry) info.insert(entry.key(), entry.value());
    // Stores the extended dictionary back into the bundle copy. Without this line the merged keys
    // would exist only in the local `info` and would be lost when the function returns.
    bundle.insert(QStringLiteral("info"), info);
    // Replaces the whole bundle section of the state with the edited copy. This must follow the
    // line above, since `bundle` has to carry the new dictionary before it is written into the
    // state.
    state.insert(QStringLiteral("bundle"), bundle);
    // Adds the update framework's stored settings, the simulated user's answer, the reachable
    // feeds and the empty request and installation records under "updates". The main document has
    // no such key, so this adds a new section. If the update document lacked it, the value would
    // be undefined, and Qt's insert with an undefined value removes the key instead.
    state.insert(QStringLiteral("updates"), updates.value(QStringLiteral("updates")));
    // The finished state has the main document's sections, a bundle whose information dictionary
    // includes the update keys, and the top-level "updates" section.
    return state;
}

} // namespace

// The state a new simulated host starts with and returns to on reset. Callers that change it work
// on their own copy, and this function keeps serving the unchanged default.
QJsonObject defaultMacState() {
    // A function-local static is initialised exactly once, on the first call, and C++ makes that
    // initialisation thread-safe. The parsing and merge therefore cost nothing after the first
    // call, and the cached object is const, so no caller can alter it.
    static const QJsonObject state = decodeDefaultMac();
    // Returns by value. Qt's JSON objects share their data until one copy is written to, so this
    // return is cheap, and a caller's later insertions detach its copy and leave the cached
    // default untouched.
    return state;
}

} // namespace vantermoor::platform::sim
