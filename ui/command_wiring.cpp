// Command registrations over the plain logic: each handler passes the workspace, the platform and, where the
// command ends by adjusting the display, the main window's display adjustment as it stands at that moment.
#include "ui/command_wiring.h"

#include <QAction>
#include <QMenu>

#include "core/commands.h"
#include "fit/fit_file.h"
#include "fit/profile_options.h"
#include "scanio/writers.h"
#include "treatment/correction_undo.h"
#include "treatment/intensity_transforms.h"
#include "treatment/lorentz_polarization.h"
#include "ui/lorentz_dialog.h"
#include "ui/main_window.h"

namespace oreval {

void InstallCommandWiring(TFitWindow& main) {
  Workspace& ws = main.Ws();
  Platform& platform = main.Desktop();
  TCommandMap& commands = main.Commands();
  TFitWindow* window = &main;
  // Read when the command runs: the scan plot sets it after this registration.
  auto adjust = [window] { return window->DisplayAdjust(); };

  commands.Register(cmd::kPearson7, [&ws, &platform] { CMPearson7(ws, platform); });
  commands.Register(cmd::kCauchy, [&ws, &platform] { CMCauchy(ws, platform); });
  commands.Register(cmd::kGauss, [&ws, &platform] { CMGauss(ws, platform); });
  commands.Register(cmd::kAsymmetric, [&ws, &platform] { CMAsymmetric(ws, platform); });
  commands.Register(cmd::kSameShape, [&ws, &platform, window] {
    CMSameShape(ws, platform, [window] { window->Commands().Dispatch(cmd::kEditPeaks); });
  });
  commands.Register(cmd::kSeparateAlpha2, [&ws, &platform] { CMSeparateAlpha2(ws, platform); });

  commands.Register(cmd::kSaveSiemensRaw, [&ws, &platform] { CMSaveSiemensRaw(ws, platform); });
  commands.Register(cmd::kSavePhilipsRd, [&ws, &platform] { CMSavePhilipsRd(ws, platform); });
  commands.Register(cmd::kSaveAscii, [&ws, &platform] { CMSaveAsciiScan(ws, platform); });
  commands.Register(cmd::kSaveXda, [&ws, &platform] { CMSaveXdaScan(ws, platform); });
  commands.Register(cmd::kChangeFileName, [&ws, &platform] { CMChangeFileName(ws, platform); });

  commands.Register(cmd::kLorentzPolarization, [&ws, &platform, window, adjust] {
    CMLorentzPolarization(
        ws, platform, [window](TLorentzDialogState& state) { return RunLorentzDialog(state, window); }, adjust());
  });
  commands.Register(cmd::kDivideIntensities, [&ws, &platform, adjust] { CMDivideIntensities(ws, platform, adjust()); });
  commands.Register(cmd::kFixedSlit, [&ws, &platform, adjust] { CMToFixedSlit(ws, platform, adjust()); });
  commands.Register(cmd::kVariableSlit, [&ws, &platform, adjust] { CMToVariableSlit(ws, platform, adjust()); });
  commands.Register(cmd::kRachinger, [&ws, &platform, adjust] { CMRachinger(ws, platform, adjust()); });
  commands.Register(cmd::kSubtractPeak, [&ws, &platform] { CMSubtractPeak(ws, platform); });
  commands.Register(cmd::kUndoCorrection, [&ws, &platform, adjust] { CMUndoCorrection(ws, platform, adjust()); });

  // A load replaces the intensities a correction left, so the undo item follows every load.
  for (const int id : {cmd::kLoadNew, cmd::kLoadRetain}) {
    if (auto load = commands.Handler(id))
      commands.Register(id, [load, &ws, &platform] {
        load();
        UpdateUndoCorrectionMenu(ws, platform);
      });
  }
  // Dropped files load outside the command map: the item is brought up to date whenever its menu opens.
  if (QAction* undo = main.Action(cmd::kUndoCorrection))
    for (QObject* owner : undo->associatedObjects())
      if (auto* menu = qobject_cast<QMenu*>(owner))
        QObject::connect(menu, &QMenu::aboutToShow, &main,
                         [&ws, window] { window->SetMenuEnabled(cmd::kUndoCorrection, CanUndoCorrection(ws)); });

  auto afterFitLoad = [&ws, &platform] {
    ShowProfileMarks(ws, platform);
    UpdateUndoCorrectionMenu(ws, platform);
  };
  commands.Register(cmd::kLoadFit, [&ws, &platform, adjust, afterFitLoad] {
    CMLoadFit(ws, platform, adjust());
    afterFitLoad();
  });
  main.SetFitFileHooks(
      [&ws, &platform, adjust, afterFitLoad] {
        LoadFitFile(ws, platform, ws.Settings.StartDir + kLastFitName, adjust());
        afterFitLoad();
      },
      [&ws] { SaveFitFiles(ws); });
  ShowProfileMarks(ws, platform);
}

}  // namespace oreval
