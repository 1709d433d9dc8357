// The application's ingester: digests through SkinContentHash, inspection through the skin
// engine under its default archive limits (8 MiB per member, 64 MiB in all, so any archive,
// hostile or not, costs bounded memory).
//
// inspect: open the archive (SkinError → failed, no readme, its description as the one warning);
// take the readme before parsing, so a skin that fails to parse keeps it; parse (SkinError →
// failed with the readme); otherwise the skin's warnings in the engine's order: none → ok, some →
// partial. Any other exception gives failed with its what() as the one warning; nothing leaves.
#pragma once

#include "SkinLibrary/SkinIngesting.h"

#include <QtGlobal>

namespace SkinLibrary {

class SkinIngester final : public SkinIngesting {
public:
    // The version of the inspection rules; skins inspected under a lower one are inspected again.
    // 2: a playpaus.bmp 42 pixels wide is no longer short (version 1 called such skins partial).
    static constexpr qint64 parserVersion = 2;

    // SkinIngesting
    SkinDigests digests(const QString& path) const override;
    SkinInspection inspect(const QString& path) const noexcept override;
};

} // namespace SkinLibrary
