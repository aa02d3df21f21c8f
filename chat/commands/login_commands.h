// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace velmora {

class CommandContext;

/// /login password: the administrator password is tried first, then the moderator one; an
/// argument that begins with a non-empty password matches it. An unlisted sender is listed
/// under a free nick "Admin", "Admin01" ... "Admin99" (or "Moder..."), since a role lives
/// in the contact; when no nick can be found the sender stays without a role and gets no
/// answer. A wrong password is counted and may ban the sender silently.
void logIn(const CommandContext& line);

/// /logout: a manager gives up the role, when allowed to.
void logOut(const CommandContext& line);

/// /mpwd password: a manager sets the moderator password (its first 31 characters).
void setModeratorPassword(const CommandContext& line);

/// /apwd password: an administrator sets the administrator password (its first 31 characters).
void setAdminPassword(const CommandContext& line);

} // namespace velmora
