#pragma once

#include "app/letter_texts.h"

#include <QString>

#include <optional>
#include <vector>

namespace batch {

// The document a name means: its Latin key or its check box's text, in any
// letter case, blanks around it not counting. An index into the documents.
std::optional<int> documentNamed(const std::vector<app::LetterTexts::Document>& documents, const QString& name);

} // namespace batch
