#pragma once
// Proof sources from the catalogue: which file of an asset the proof route
// may read.
#include <memory>

#include "web/proof_rendition.h"

namespace loupewise {
class DbState;
}

namespace loupewise::shell {

// Looks assets up in the catalogue behind `db`: the cached preview when its
// file is there, else the cached thumbnail, else the photo's own file when
// it is a JPEG.
ProofSourceLookup catalogue_proof_sources(std::shared_ptr<DbState> db);

}  // namespace loupewise::shell
