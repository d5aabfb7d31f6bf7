#pragma once
// The command that writes a whole folder's ratings to its sidecars.
#include "bridge/dispatcher.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise::sidecars {

// Binds write_folder_sidecars: every rated asset of the folder owes a
// sidecar write (recorded in the catalogue first, so an interrupted run
// goes on at the next start), written now whether or not sidecars are on,
// with progress events "sidecar://progress" {folder_id, done, total};
// answers {written, failed, first_error when one failed}.
void bind_sidecar_commands(Dispatcher& dispatcher, Writer& writer);

}  // namespace loupewise::sidecars
