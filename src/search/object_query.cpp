#include "search/object_query.h"

#include "search/lower_case.h"
#include "search/search_error.h"

namespace isci {

namespace {

// Every module's CREATE text as the server keeps it, from the first character of the batch
// that made it: the line numbers of its error messages count from there. Database-level DDL
// triggers belong to no schema and have no row in sys.objects.
constexpr std::string_view kSqlServer =
    "select s.name + '.' + o.name + ' (' + case"
    " when o.type in ('P', 'RF') then 'procedure'"
    " when o.type in ('FN', 'IF', 'TF') then 'function'"
    " when o.type = 'V' then 'view'"
    " when o.type = 'TR' then 'trigger'"
    " else lower(o.type_desc) end + ')', m.definition"
    " from sys.sql_modules m"
    " join sys.objects o on o.object_id = m.object_id"
    " join sys.schemas s on s.schema_id = o.schema_id"
    " order by s.name, o.name";

// A function's body is prosrc, the text between its quotes, whose lines PL/pgSQL's messages
// count; a body in standard SQL (BEGIN ATOMIC) is kept parsed and only the server's rendering
// of it exists, as for a view. Functions in C, the server's own and those of extensions are
// not the database's code. No "::" casts: the statement's parameter scan would take them.
constexpr std::string_view kPostgreSql =
    "select n.nspname || '.' || p.proname || ' (' || case"
    " when p.prokind = 'p' then 'procedure'"
    " when p.prorettype = cast('trigger' as regtype) then 'trigger function'"
    " else 'function' end || ')',"
    " case when p.prosqlbody is null then p.prosrc else pg_get_function_sqlbody(p.oid) end"
    " from pg_proc p"
    " join pg_namespace n on n.oid = p.pronamespace"
    " join pg_language l on l.oid = p.prolang"
    " where l.lanname not in ('c', 'internal')"
    " and left(n.nspname, 3) <> 'pg_' and n.nspname <> 'information_schema'"
    " and not exists (select 1 from pg_depend d where d.classid = cast('pg_proc' as regclass)"
    " and d.objid = p.oid and d.deptype = 'e')"
    " union all "
    "select n.nspname || '.' || c.relname || ' (' || case c.relkind"
    " when 'v' then 'view' else 'materialized view' end || ')', pg_get_viewdef(c.oid)"
    " from pg_class c"
    " join pg_namespace n on n.oid = c.relnamespace"
    " where c.relkind in ('v', 'm')"
    " and left(n.nspname, 3) <> 'pg_' and n.nspname <> 'information_schema'"
    " and not exists (select 1 from pg_depend d where d.classid = cast('pg_class' as regclass)"
    " and d.objid = c.oid and d.deptype = 'e')"
    " order by 1, 2";

// The CREATE statements as the database file keeps them; SQLite has no stored procedures.
constexpr std::string_view kSqlite =
    "select 'main.' || name || ' (' || type || ')', sql from sqlite_master"
    " where type in ('view', 'trigger') order by name";

}  // namespace

std::string objectQueryText(std::string_view dbmsName) {
  const std::string name = lowerAscii(dbmsName);
  if (name == "microsoft sql server") return std::string(kSqlServer);
  if (name == "postgresql") return std::string(kPostgreSql);
  if (name == "sqlite") return std::string(kSqlite);
  throw DatabaseFailure("This database calls itself \"" + std::string(dbmsName) +
                        "\"; stored objects are read from SQL Server, PostgreSQL and SQLite only");
}

}  // namespace isci
