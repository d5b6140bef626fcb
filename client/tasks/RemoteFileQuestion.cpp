/*
 * Puts the upload's overwrite question to the user through the front end and turns the button
 * pressed into a RemoteChoice.
 */
#include "client/tasks/RemoteFileQuestion.h"

#include "client/frontend/Frontend.h"

namespace RemoteFileQuestion {

ftpCtrl::RemoteChoice ask(ftpCtrl::RemoteFound found) {
  // Resume is not offered here: a remote file larger than the local one has no missing end to
  // append.
  if (found == ftpCtrl::RemoteFound::Larger) {
    const MsgAnswer answer =
        frontend().messageBox(ftpCtrl::kRemoteLargerQuestion, kProgramTitle, MsgIcon::None, MsgButtons::OkCancel);
    return answer == MsgAnswer::Cancel ? ftpCtrl::RemoteChoice::GiveUp : ftpCtrl::RemoteChoice::Overwrite;
  }
  switch (
      frontend().messageBox(ftpCtrl::kSameNameQuestion, kProgramTitle, MsgIcon::Exclamation, MsgButtons::YesNoCancel)) {
    // Yes falls to the default branch together with any answer other than No and Cancel.
    case MsgAnswer::No: return ftpCtrl::RemoteChoice::Resume;
    case MsgAnswer::Cancel: return ftpCtrl::RemoteChoice::GiveUp;
    default: return ftpCtrl::RemoteChoice::Overwrite;
  }
}

}  // namespace RemoteFileQuestion
