"""A batch's statements as the server reads them, for what PostgreSQL reads otherwise: T-SQL runs
statements one after another without semicolons between them, spells some DDL types its own
way (varchar(max)), and types a concatenation by the lengths of its parts. Only the batch's
top level is read: strings, quoted names and comments pass untouched."""

import re
from dataclasses import dataclass

from . import wire_types as w

_TOKEN = re.compile(r"""
    (?P<space>\s+)
  | (?P<comment>--[^\n]*|/\*.*?(?:\*/|\Z))
  | (?P<string>[Nn]?'(?:[^']|'')*(?:'|\Z))
  | (?P<dollar>\$(?P<tag>[A-Za-z_]*)\$.*?(?:\$(?P=tag)\$|\Z))
  | (?P<quoted>"(?:[^"]|"")*(?:"|\Z)|\[(?:[^\]]|\]\])*(?:\]|\Z))
  | (?P<word>[A-Za-z_@#][\w@#$]*)
  | (?P<number>\d+(?:\.\d*)?(?:[eE][+-]?\d+)?)
  | (?P<punct>\|\||::|.)
""", re.VERBOSE | re.DOTALL)

# Words that begin a statement; where one stands at the top level of a statement that does not
# take it (see _continues), a new statement begins there.
_STARTS = {"select", "insert", "update", "delete", "create", "drop", "alter", "truncate"}
# Statements that take any of those words inside them.
_WHOLE = {"grant", "revoke", "deny", "merge"}
# Words that end a SELECT's column list.
_LIST_ENDS = {"from", "into", "where", "group", "having", "order", "union", "except",
              "intersect", "for", "option", "limit", "offset", "window", "fetch"}
_DDL = w.ddl_rewrites()


@dataclass
class Token:
    kind: str
    text: str
    start: int

    @property
    def lower(self) -> str:
        return self.text.lower()


def tokens(sql: str) -> list:
    """The batch's tokens, blanks and comments included, in order."""
    return [Token(m.lastgroup if m.lastgroup != "tag" else "dollar", m.group(0), m.start())
            for m in _TOKEN.finditer(sql)]


def _significant(toks) -> list:
    return [t for t in toks if t.kind not in ("space", "comment")]


def _continues(word: str, first: str, previous: str, following: str,
               insert_has_rows: bool) -> bool:
    """Whether `word` at the top level, between `previous` and `following`, belongs to the
    statement begun by `first`."""
    if first in _WHOLE:
        return True
    if word == "select":
        return (previous in ("union", "all", "except", "intersect", "(")
                or (previous == "as" and first in ("create", "alter"))
                or (previous == ")" and first in ("insert", "with"))
                or (first == "insert" and not insert_has_rows)
                or (first == "create" and previous == "for"))
    if word in ("insert", "update", "delete"):
        return previous in ("on", "of", "for", "before", "after", "or", ",", "then", "instead")
    if word in ("drop", "alter"):
        return first == "alter" and following in ("column", "constraint", "index")
    return False


def split(sql: str) -> list:
    """The statements of a batch, each a list of its tokens, empty ones left out."""
    statements, current = [], []
    depth, first, previous, insert_has_rows = 0, "", "", False
    toks = tokens(sql)
    following = {}  # token index -> the next significant token's lower-case text
    ahead = ""
    for i in range(len(toks) - 1, -1, -1):
        following[i] = ahead
        if toks[i].kind not in ("space", "comment"):
            ahead = toks[i].lower
    for index, tok in enumerate(toks):
        low = tok.lower
        significant = tok.kind not in ("space", "comment")
        if significant and depth == 0:
            if tok.text == ";":
                statements.append(current)
                current, first, previous = [], "", ""
                continue
            if tok.kind == "word" and low in _STARTS and first:
                if not _continues(low, first, previous, following[index], insert_has_rows):
                    statements.append(current)
                    current, first, previous = [], "", ""
            if tok.kind == "word" and not first:
                first, insert_has_rows = low, False
            if first == "insert" and low in ("values", "select", "exec", "execute", "default"):
                insert_has_rows = True
        if tok.text == "(":
            depth += 1
        elif tok.text == ")":
            depth = max(0, depth - 1)
        if significant:
            previous = low
        current.append(tok)
    statements.append(current)
    return [s for s in statements if _significant(s)]


def _rewrite_types(text: str) -> str:
    for pattern, pg in _DDL:
        text = pattern.sub(pg, text)
    return text


def for_postgres(statements) -> str:
    """The statements joined as PostgreSQL runs them: a semicolon between them, and the T-SQL
    type spellings PostgreSQL lacks (varchar(max), ...) in its own, outside strings."""
    parts = []
    for n, statement in enumerate(statements):
        # The semicolon goes after the last significant token: a line comment would take it in.
        # The last statement gets none, so that PostgreSQL words an error at its end by it.
        last = max(i for i, t in enumerate(statement) if t.kind not in ("space", "comment"))
        if n == len(statements) - 1:
            last = -1
        code = []
        for i, tok in enumerate(statement):
            if tok.kind in ("word", "punct", "number", "space"):
                code.append(tok.text)
            else:
                parts.append(_rewrite_types("".join(code)))
                code = []
                parts.append(tok.text)
            if i == last:
                code.append(";")
        parts.append(_rewrite_types("".join(code)))
    return "".join(parts)


def _top_level_split(toks, separators) -> list:
    """toks cut at the top-level tokens whose lower-case text is in `separators`."""
    pieces, current, depth = [], [], 0
    for tok in toks:
        if tok.text == "(":
            depth += 1
        elif tok.text == ")":
            depth = max(0, depth - 1)
        if depth == 0 and tok.lower in separators:
            pieces.append(current)
            current = []
        else:
            current.append(tok)
    pieces.append(current)
    return pieces


def select_items(statement) -> list:
    """The column list of a SELECT statement, each item a list of significant tokens; [] for
    any other statement."""
    toks = _significant(statement)
    if not toks or toks[0].lower != "select":
        return []
    i = 1
    while i < len(toks) and toks[i].lower in ("all", "distinct"):
        i += 1
    if i < len(toks) and toks[i].lower == "top":
        i += 2
        while i < len(toks) and toks[i].lower in ("percent", "with", "ties"):
            i += 1
    depth, end = 0, len(toks)
    for j in range(i, len(toks)):
        if toks[j].text == "(":
            depth += 1
        elif toks[j].text == ")":
            depth -= 1
        elif depth == 0 and toks[j].kind == "word" and toks[j].lower in _LIST_ENDS:
            end = j
            break
    return _top_level_split(toks[i:end], {","})


def tail(statement) -> str:
    """The statement's text from its top-level FROM up to its ORDER BY, which may name the
    column list's aliases; "" when it has no FROM."""
    depth, start, end = 0, None, None
    for tok in _significant(statement):
        if tok.text == "(":
            depth += 1
        elif tok.text == ")":
            depth -= 1
        elif depth == 0 and tok.lower == "from" and start is None:
            start = tok.start
        elif depth == 0 and tok.lower == "order" and start is not None:
            end = tok.start
    if start is None:
        return ""
    return "".join(t.text for t in statement if start <= t.start and (end is None or t.start < end))


def concatenated(item) -> list:
    """The parts of a column item that joins texts with + or ||, each a list of tokens, less
    any alias (a string literal alone is a join of one part); None for any other item."""
    toks = list(item)
    if len(toks) >= 3 and toks[-2].lower == "as":
        toks = toks[:-2]
    elif (len(toks) >= 2 and toks[-1].kind in ("word", "quoted")
          and toks[-2].text not in ("+", "||", ".", "(", ",", "-", "*", "/")):
        toks = toks[:-1]
    parts = _top_level_split(toks, {"+", "||"})
    if any(not p for p in parts) or (len(parts) < 2 and literal_length(parts[0]) is None):
        return None
    return parts


def text_of(part, sql: str) -> str:
    """The source text a run of tokens of `sql` covers, blanks and all."""
    return sql[part[0].start:part[-1].start + len(part[-1].text)]


def literal_length(part):
    """The characters of a part that is one string literal, else None."""
    if len(part) == 1 and part[0].kind == "string":
        body = part[0].text
        body = body[1:] if body[0] in "Nn" else body
        return len(body[1:-1].replace("''", "'"))
    return None
