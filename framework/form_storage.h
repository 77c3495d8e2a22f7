#pragma once
// The window-state store: keeps a form's location and some on/off properties of
// its controls in a settings store. It restores them when the form is about to
// be placed for the first time (at its first showing, or when a minimised start
// places it hidden) and saves them when the user changes one of them (half a
// second later, once for the changes made meanwhile), when the form's close is
// accepted, or, failing those, when it is destroyed. A save on change shows
// nothing and never waits: a file another program holds is tried again from a
// timer. A close accepted because Windows ends the session shows no error: a save
// that did not go through is tried once more when the session ends, and its error
// is reported only if the session goes on.

#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/listeners.h"
#include "core/settings_save.h"
#include "framework/component.h"
#include "framework/forms.h"

namespace dorvane::fw {

class TJvAppIniFileStorage;

// The pause before a save on change tries the file (core::ChangeSavePause: the
// gathering delay for `refusals` 0, then after each hold); tests shorten them.
extern std::function<std::uint32_t(int refusals)> ChangeSavePause;

enum TJvFormPlacementOption : unsigned { fpLocation = 1 };
enum class TJvFormPlacementVersionCheck { fpvcNocheck, fpvcCheckGreaterEqual, fpvcCheckEqual };

class TJvFormStorage : public TComponent {
 public:
  explicit TJvFormStorage(TComponent* owner) : TComponent(owner) {}
  static const ClassInfo kClassInfo;
  const ClassInfo& ClassType() const override { return kClassInfo; }

  // Without a store nothing is restored or saved.
  void SetAppStorage(TJvAppIniFileStorage* storage) { appStorage_ = storage; }
  // The section path; "%FORM_NAME%" stands for the owning form's name.
  void SetAppStoragePath(const std::wstring& path) { appStoragePath_ = path; }
  void SetOptions(unsigned options) { options_ = options; }
  // "Component.Property" entries; each names an on/off property of a component of
  // the owning form.
  void SetStoredProps(const std::vector<std::wstring>& props) { storedProps_ = props; }
  void SetVersion(int version) { version_ = version; }
  void SetVersionCheck(TJvFormPlacementVersionCheck check) { versionCheck_ = check; }

  void RestoreFormPlacement();
  void SaveFormPlacement();
  bool Saved() const { return saved_; }
  // Whether a save of the user's changes waits for its timer (the gathering delay,
  // or the pause after another program's hold).
  bool ChangeSavePending() const { return changeSavePending_; }

 protected:
  void Loaded() override;
  void BeforeDestruction() override;

 private:
  struct StoredProperty {
    TComponent* component;
    const PropertyInfo* property;
    std::wstring key;  // "Component_Property"
  };

  TForm& Form() const;
  std::wstring Path(const std::wstring& key) const { return sectionPath_ + key; }
  bool VersionAccepted(int stored) const;
  // Whether the window was placed where the file says.
  bool RestoreLocation();
  void RestoreProperties();
  void SaveLocation();
  void SaveProperties();
  void AttachToForm();
  template <typename Step>
  void Reported(Step step);
  // The save of a close that Windows' query of the end of the session accepted,
  // whose handling began at `start` (ReplaceRetryClock).
  void SaveAtSessionQuery(std::uint64_t start);
  void EndSession(bool ending);
  // The user changed something the form keeps: a save follows, shortly.
  void ChangedByUser();
  void ArmChangeSave();
  void StopChangeSave();
  void SaveChange();
  bool ChangeSaveTimer(UINT message, WPARAM wParam);

  TJvAppIniFileStorage* appStorage_ = nullptr;
  std::wstring appStoragePath_;
  unsigned options_ = fpLocation;
  std::vector<std::wstring> storedProps_;
  int version_ = 0;
  TJvFormPlacementVersionCheck versionCheck_ = TJvFormPlacementVersionCheck::fpvcCheckGreaterEqual;

  std::wstring sectionPath_;
  std::vector<StoredProperty> bound_;
  bool restored_ = false;
  bool saved_ = false;
  core::EndOfSessionSave endOfSession_;
  // The error of the save at the session's query, until the session ends or goes on.
  std::exception_ptr heldError_;
  // The form's handlers before this store attached itself; it calls them and puts
  // them back when it goes.
  TNotifyEvent previousOnFirstPlacement_;
  TCloseQueryEvent previousOnCloseQuery_;
  TNotifyEvent previousOnDestroy_;
  TEndSessionEvent previousOnEndSession_;
  TForm* attachedForm_ = nullptr;  // set while the handlers above are in place
  core::Subscription userChanges_;
  core::Subscription timerMessages_;
  bool changeSavePending_ = false;
  int changeRefusals_ = 0;  // the times in a row the save on change found the file held
};

}  // namespace dorvane::fw
