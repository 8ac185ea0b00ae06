#pragma once

// The share of the sales PC as /etc/fstab names it: whether the database lies under a mount
// point that fstab lists and that is not mounted now (the sales PC was off at boot, or the
// credentials are wrong), and the fstab line to suggest for such a share.

#include <QString>
#include <optional>

namespace zolvek::check {

struct FstabMount {
    QString source;     // //KASA/satis
    QString mountPoint; // /mnt/dukkan
};

// The fstab entry whose mount point holds location, nearest first, when that mount point is not
// mounted; nullopt when none or when it is mounted.
std::optional<FstabMount> unmountedFstabMount(const QString& location);

// An fstab line for the sales PC's share, with every option a kiosk needs, and what goes in its
// credentials file.
QString suggestedFstabLine(const QString& kioskUser);
QString credentialsFileText();

} // namespace zolvek::check
