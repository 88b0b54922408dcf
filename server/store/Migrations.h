// The schema's history: numbered migrations, each applied once, in order,
// inside the caller's transaction. A database records the ones it has in
// `schema_migrations`; a server that finds a newer one than it knows stops
// rather than write to a schema it does not understand.
#pragma once

#include "server/store/SqlConnection.h"

int latestSchemaVersion();
// Brings the schema up to `version` (the latest unless a test wants an older
// one to migrate from). Throws SqlError when the database is newer than this
// server.
void applyMigrations(SqlConnection& c, int version = latestSchemaVersion());
