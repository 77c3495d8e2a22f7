#include "framework/form_storage.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/ini.h"
#include "framework/application.h"
#include "framework/file_replace.h"
#include "framework/forms.h"
#include "framework/ini_storage.h"
#include "framework/messages.h"
#include "framework/properties.h"
#include "framework/screen.h"

namespace dorvane::fw {
namespace {

using Storage = TJvFormStorage;

constexpr EnumName<TJvFormPlacementVersionCheck> kVersionCheckNames[] = {
    {"fpvcNocheck", TJvFormPlacementVersionCheck::fpvcNocheck},
    {"fpvcCheckGreaterEqual", TJvFormPlacementVersionCheck::fpvcCheckGreaterEqual},
    {"fpvcCheckEqual", TJvFormPlacementVersionCheck::fpvcCheckEqual}};

constexpr PropertyInfo kAppStorage{"AppStorage", [](TComponent& c, const core::Value& v, EventBinder& binder) {
                                     // A store on a module that does not exist leaves the form without one, as
                                     // nothing can be kept then; a component of another kind is a faulty definition.
                                     TComponent* found = binder.FindComponentReference(AsIdentifier(v));
                                     auto* storage = dynamic_cast<TJvAppIniFileStorage*>(found);
                                     if (found != nullptr && storage == nullptr) {
                                       throw std::invalid_argument(AsIdentifier(v) + " is not a settings store");
                                     }
                                     As<Storage>(c).SetAppStorage(storage);
                                   }};

constexpr PropertyInfo kOptions{"Options", [](TComponent& c, const core::Value& v, EventBinder&) {
                                  unsigned options = 0;
                                  for (const std::string& name : AsSet(v)) {
                                    if (name != "fpLocation") {
                                      throw std::invalid_argument("unsupported form storage option " + name);
                                    }
                                    options |= fpLocation;
                                  }
                                  As<Storage>(c).SetOptions(options);
                                }};

const PropertyInfo kProperties[] = {
    kAppStorage,
    TextProperty<Storage, &Storage::SetAppStoragePath>("AppStoragePath"),
    kOptions,
    TextListProperty<Storage, &Storage::SetStoredProps>("StoredProps.Strings"),
    IntegerProperty<Storage, &Storage::SetVersion>("Version"),
    EnumProperty<Storage, &Storage::SetVersionCheck, kVersionCheckNames>("VersionCheck"),
};

TComponent* Create(TComponent* owner) { return new Storage(owner); }

// Assigning an on/off value binds no handler or reference.
class NoBinder : public EventBinder {
 public:
  TNotifyEvent FindNotifyHandler(std::string_view) override { throw std::logic_error("no handler to bind"); }
  TComponent* FindComponentReference(std::string_view) override { return nullptr; }
};

std::wstring FourNumbers(int a, int b, int c, int d) {
  wchar_t text[64];
  std::swprintf(text, 64, L"%d,%d,%d,%d", a, b, c, d);
  return text;
}

// The numbers of a stored position; an empty field or one that is not a number
// gives nothing in its place.
std::vector<std::optional<int>> Numbers(const std::wstring& text) {
  std::vector<std::optional<int>> numbers;
  for (const std::u16string& field : core::SplitFields(std::u16string(text.begin(), text.end()))) {
    numbers.push_back(field.empty() ? std::nullopt : core::ParseInteger(field));
  }
  return numbers;
}

int NumberOr(const std::vector<std::optional<int>>& numbers, std::size_t index, int fallback) {
  return index < numbers.size() && numbers[index] ? *numbers[index] : fallback;
}

// Runs `steps` in a group of the store that closes whatever happens inside it, so
// the automatic write still runs after an error. (Not a destructor: closing the
// group writes the file, which may itself fail.)
template <typename Steps>
void InGroup(TJvAppIniFileStorage& storage, Steps steps) {
  storage.BeginUpdate();
  try {
    steps();
  } catch (...) {
    storage.EndUpdate();
    throw;
  }
  storage.EndUpdate();
}

// Keeps a maximised window's frame off the monitor's edge, as the system's own
// maximised position does.
POINT MaximisedPosition() { return {-GetSystemMetrics(SM_CXFRAME), -GetSystemMetrics(SM_CYFRAME)}; }

// The virtual desktop's size as the location keys carry it: "(3840x1080)". The
// file keeps one location per desktop size.
std::wstring DesktopSizeSuffix() {
  wchar_t text[64];
  std::swprintf(text, 64, L"(%dx%d)", GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return text;
}

}  // namespace

std::function<std::uint32_t(int)> ChangeSavePause = [](int refusals) { return core::ChangeSavePause(refusals); };

const ClassInfo TJvFormStorage::kClassInfo{"TJvFormStorage", &TComponent::kClassInfo, &Create, kProperties};

TForm& TJvFormStorage::Form() const {
  auto* form = dynamic_cast<TForm*>(Owner());
  if (form == nullptr) throw std::logic_error("a form storage belongs to a form");
  return *form;
}

void TJvFormStorage::Loaded() {
  TComponent::Loaded();
  TForm& form = Form();
  sectionPath_ = appStoragePath_;
  static constexpr std::wstring_view kFormName = L"%FORM_NAME%";
  for (std::size_t at = sectionPath_.find(kFormName); at != std::wstring::npos;
       at = sectionPath_.find(kFormName, at + form.Name().size())) {
    sectionPath_.replace(at, kFormName.size(), form.Name());
  }

  bound_.clear();
  for (const std::wstring& entry : storedProps_) {
    const std::size_t dot = entry.find(L'.');
    if (dot == std::wstring::npos) throw std::invalid_argument("stored property without a component: " + Narrow(entry));
    const std::wstring componentName = entry.substr(0, dot);
    const std::wstring propertyName = entry.substr(dot + 1);
    TComponent* component = form.FindComponent(componentName);
    if (component == nullptr) throw std::invalid_argument("no component " + Narrow(componentName) + " to store");
    const PropertyInfo* property = component->ClassType().FindProperty(Narrow(propertyName));
    if (property == nullptr || property->read == nullptr ||
        !std::holds_alternative<core::Identifier>(property->read(*component))) {
      throw std::invalid_argument(Narrow(entry) + " is not an on/off property");
    }
    bound_.push_back({component, property, componentName + L"_" + propertyName});
  }
  AttachToForm();
}

template <typename Step>
void TJvFormStorage::Reported(Step step) {
  try {
    step();
  } catch (...) {
    // These steps run inside window notifications, which nothing may leave by an
    // exception; the report itself never throws.
    if (Application != nullptr) Application->HandleException(std::current_exception());
  }
}

void TJvFormStorage::AttachToForm() {
  TForm& form = Form();
  previousOnFirstPlacement_ = std::move(form.OnFirstPlacement);
  previousOnCloseQuery_ = std::move(form.OnCloseQuery);
  previousOnDestroy_ = std::move(form.OnDestroy);
  previousOnEndSession_ = std::move(form.OnEndSession);
  form.OnFirstPlacement = [this](TComponent* sender) {
    if (!restored_) Reported([this] { RestoreFormPlacement(); });
    if (previousOnFirstPlacement_) previousOnFirstPlacement_(sender);
  };
  form.OnCloseQuery = [this, &form](TComponent* sender, bool& canClose) {
    const std::uint64_t start = ReplaceRetryClock.now();
    if (previousOnCloseQuery_) previousOnCloseQuery_(sender, canClose);
    if (!canClose) return;
    // The close's save takes in what a save on change was waiting to write.
    StopChangeSave();
    if (form.QueryingEndSession()) {
      SaveAtSessionQuery(start);
    } else {
      Reported([this] { SaveFormPlacement(); });
    }
  };
  form.OnDestroy = [this](TComponent* sender) {
    StopChangeSave();
    if (!saved_) Reported([this] { SaveFormPlacement(); });
    if (previousOnDestroy_) previousOnDestroy_(sender);
  };
  form.OnEndSession = [this](TComponent* sender, bool ending) {
    EndSession(ending);
    if (previousOnEndSession_) previousOnEndSession_(sender, ending);
  };
  attachedForm_ = &form;
  userChanges_ = form.SubscribeUserChanges([this](TComponent&) { ChangedByUser(); });
  if (Application != nullptr) {
    timerMessages_ = Application->SubscribeMessages([this](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
      result = 0;
      return ChangeSaveTimer(message, wParam);
    });
  }
}

void TJvFormStorage::ChangedByUser() {
  // Nothing is kept before the restore, which the user cannot precede.
  if (appStorage_ == nullptr || !restored_) return;
  saved_ = false;
  // The first change starts the wait; later ones join it rather than put it off,
  // so a user who keeps clicking still has each choice on disk within the delay.
  if (changeSavePending_ && changeRefusals_ == 0) return;
  changeRefusals_ = 0;
  ArmChangeSave();
}

void TJvFormStorage::ArmChangeSave() {
  if (Application == nullptr || Application->Handle() == nullptr) return;
  changeSavePending_ =
      SetTimer(Application->Handle(), kChangeSaveTimer, ChangeSavePause(changeRefusals_), nullptr) != 0;
}

void TJvFormStorage::StopChangeSave() {
  if (changeSavePending_ && Application != nullptr) KillTimer(Application->Handle(), kChangeSaveTimer);
  changeSavePending_ = false;
  changeRefusals_ = 0;
}

bool TJvFormStorage::ChangeSaveTimer(UINT message, WPARAM wParam) {
  if (message != WM_TIMER || wParam != kChangeSaveTimer) return false;
  // One shot: once the save went through nothing is left to wake the program.
  KillTimer(Application->Handle(), kChangeSaveTimer);
  changeSavePending_ = false;
  SaveChange();
  return true;
}

void TJvFormStorage::SaveChange() {
  if (appStorage_ == nullptr) return;
  const ReplaceOptions close = appStorage_->GetReplaceOptions();
  appStorage_->SetReplaceOptions({core::SaveOccasion::Change, core::kReplaceRetryMilliseconds});
  bool held = false;
  try {
    SaveFormPlacement();
    held = appStorage_->HasUnsavedWrites() && appStorage_->LastSaveHeld();
  } catch (const std::runtime_error&) {
    // The file could not be read again before the save (another program holds it
    // without sharing reads): as a hold, and nothing is shown; the close reports
    // what is still wrong then.
    held = true;
  } catch (...) {
    held = false;  // nothing a later try would change; the close tries and reports
  }
  appStorage_->SetReplaceOptions(close);
  if (!held) {
    changeRefusals_ = 0;
    return;
  }
  // Not saved: the close must save what is still unsaved, whatever the timer does.
  saved_ = false;
  ++changeRefusals_;
  ArmChangeSave();
}

void TJvFormStorage::BeforeDestruction() {
  // The form outlives its components a little: it must not call into this one then.
  // The form found at attachment is kept: by now the owner may be half destroyed.
  StopChangeSave();
  timerMessages_.Unsubscribe();
  userChanges_.Unsubscribe();
  TForm* form = std::exchange(attachedForm_, nullptr);
  if (form == nullptr) return;
  form->OnFirstPlacement = std::move(previousOnFirstPlacement_);
  form->OnCloseQuery = std::move(previousOnCloseQuery_);
  form->OnDestroy = std::move(previousOnDestroy_);
  form->OnEndSession = std::move(previousOnEndSession_);
}

void TJvFormStorage::SaveAtSessionQuery(std::uint64_t start) {
  // A message box now would keep the session from ending until the user answers
  // it, or be swept away with the process: the error waits for the session's end.
  heldError_ = nullptr;
  core::SaveResult result = core::SaveResult::Saved;
  try {
    SaveFormPlacement();
    if (appStorage_ != nullptr && appStorage_->HasUnsavedWrites()) result = core::SaveResult::NotSaved;
  } catch (...) {
    heldError_ = std::current_exception();
    result = core::SaveResult::Failed;
  }
  endOfSession_.Queried(result, ReplaceRetryClock.now() - start);
}

void TJvFormStorage::EndSession(bool ending) {
  const core::EndOfSessionStep step = endOfSession_.Ended(ending);
  const std::exception_ptr held = std::exchange(heldError_, nullptr);
  if (step.saveAgainWithin && appStorage_ != nullptr) {
    const ReplaceOptions close = appStorage_->GetReplaceOptions();
    appStorage_->SetReplaceOptions({core::SaveOccasion::Close, *step.saveAgainWithin});
    try {
      SaveFormPlacement();
    } catch (...) {
      // Windows ends the process once this returns: nothing can be shown any more.
    }
    appStorage_->SetReplaceOptions(close);
  }
  // Reported from the message loop: Windows waits for the answer to this message.
  if (step.reportHeldError && held) ReportException(held);
}

bool TJvFormStorage::VersionAccepted(int stored) const {
  switch (versionCheck_) {
    case TJvFormPlacementVersionCheck::fpvcNocheck: return true;
    case TJvFormPlacementVersionCheck::fpvcCheckGreaterEqual: return stored >= version_;
    case TJvFormPlacementVersionCheck::fpvcCheckEqual: return stored == version_;
  }
  return false;
}

void TJvFormStorage::RestoreFormPlacement() {
  if (appStorage_ == nullptr) return;
  bool placed = false;
  InGroup(*appStorage_, [this, &placed] {
    saved_ = false;
    if (VersionAccepted(appStorage_->ReadInteger(Path(L"FormVersion"), 0))) {
      if (options_ & fpLocation) placed = RestoreLocation();
      RestoreProperties();
    }
    restored_ = true;
  });
  // A restored location carried the maximised position already; each placement
  // costs the window a move.
  if (placed) return;
  HWND window = Form().Handle();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  placement.ptMaxPosition = MaximisedPosition();
  if (!IsWindowVisible(window)) placement.showCmd = SW_HIDE;
  SetWindowPlacement(window, &placement);
}

bool TJvFormStorage::RestoreLocation() {
  TForm& form = Form();
  HWND window = form.Handle();
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  if (!IsWindowVisible(window)) placement.showCmd = SW_HIDE;
  placement.flags = static_cast<UINT>(appStorage_->ReadInteger(Path(L"Flags"), static_cast<int>(placement.flags)));

  const std::wstring suffix = DesktopSizeSuffix();
  // The value kept for this desktop size, else the last one saved under any size.
  auto positionText = [&](const std::wstring& key) {
    const std::wstring sized = Path(key + suffix);
    return appStorage_->ValueExists(sized) ? appStorage_->ReadString(sized, L"")
                                           : appStorage_->ReadString(Path(key), L"");
  };
  bool found = false;
  bool fits = true;
  if (const std::wstring text = positionText(L"MinMaxPos"); !text.empty()) {
    found = true;
    const auto numbers = Numbers(text);
    placement.ptMinPosition = {NumberOr(numbers, 0, 0), NumberOr(numbers, 1, 0)};
  }
  RECT current{};
  GetWindowRect(window, &current);
  if (const std::wstring text = positionText(L"NormPos"); !text.empty()) {
    found = true;
    const auto numbers = Numbers(text);
    // Only the corner is taken: the window keeps its designed size.
    const std::int64_t left = NumberOr(numbers, 0, current.left);
    const std::int64_t top = NumberOr(numbers, 1, current.top);
    const std::int64_t right = left + (current.right - current.left);
    const std::int64_t bottom = top + (current.bottom - current.top);
    // A corner so far out that the window's far side cannot be a coordinate lies on
    // no monitor anyway.
    fits = right <= std::numeric_limits<int>::max() && bottom <= std::numeric_limits<int>::max();
    if (fits) {
      placement.rcNormalPosition = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                                    static_cast<LONG>(bottom)};
    }
  }

  const int density = Screen != nullptr ? Screen->PixelsPerInch() : kDesignPixelsPerInch;
  const int storedDensity = appStorage_->ReadInteger(Path(L"PixelsPerInch"), density);
  if (!found || !fits || storedDensity != density) return false;
  const RECT& r = placement.rcNormalPosition;
  if (r.right <= r.left) return false;
  if (MonitorFromPoint({r.left, r.top}, MONITOR_DEFAULTTONULL) == nullptr ||
      MonitorFromPoint({r.right - 1, r.bottom - 1}, MONITOR_DEFAULTTONULL) == nullptr) {
    return false;
  }
  form.SetPosition(TPosition::poDesigned);
  placement.ptMaxPosition = MaximisedPosition();
  // The window stays hidden until it is shown.
  return SetWindowPlacement(window, &placement) != FALSE;
}

void TJvFormStorage::RestoreProperties() {
  for (const StoredProperty& entry : bound_) {
    const std::wstring path = Path(entry.key);
    if (!appStorage_->ValueExists(path)) continue;
    const bool current = AsBoolean(entry.property->read(*entry.component));
    bool value = current;
    try {
      value = appStorage_->ReadBoolean(path, current);
    } catch (const EConvertError&) {
      continue;  // an unreadable value leaves the control as it is
    }
    // Through the property's own setter, so a change acts as the user's would.
    NoBinder binder;
    entry.property->apply(*entry.component, BooleanValue(value), binder);
  }
}

void TJvFormStorage::SaveFormPlacement() {
  if (appStorage_ == nullptr) return;
  InGroup(*appStorage_, [this] {
    appStorage_->WriteInteger(Path(L"FormVersion"), version_);
    if (restored_) {
      if (options_ & fpLocation) SaveLocation();
      SaveProperties();
    }
    saved_ = true;
  });
}

void TJvFormStorage::SaveLocation() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(Form().Handle(), &placement);
  appStorage_->WriteInteger(Path(L"Flags"), static_cast<int>(placement.flags));
  appStorage_->WriteInteger(Path(L"PixelsPerInch"), Screen != nullptr ? Screen->PixelsPerInch() : kDesignPixelsPerInch);
  const std::wstring suffix = DesktopSizeSuffix();
  const std::wstring minMax = FourNumbers(placement.ptMinPosition.x, placement.ptMinPosition.y,
                                          placement.ptMaxPosition.x, placement.ptMaxPosition.y);
  appStorage_->WriteString(Path(L"MinMaxPos" + suffix), minMax);
  appStorage_->WriteString(Path(L"MinMaxPos"), minMax);
  const RECT& r = placement.rcNormalPosition;
  const std::wstring normal = FourNumbers(r.left, r.top, r.right, r.bottom);
  appStorage_->WriteString(Path(L"NormPos" + suffix), normal);
  appStorage_->WriteString(Path(L"NormPos"), normal);
}

void TJvFormStorage::SaveProperties() {
  for (const StoredProperty& entry : bound_) {
    appStorage_->WriteBoolean(Path(entry.key), AsBoolean(entry.property->read(*entry.component)));
  }
}

}  // namespace dorvane::fw
