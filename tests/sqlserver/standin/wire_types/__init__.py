"""SQL Server's wire types as the stand-in sends them; see base.py for what a type class holds."""

from .base import (COLLATION, MAX, PG, ParamError, Reader, WireType, WireValueError, all_names,
                   all_pg_types, by_name, by_pg_type, by_rpc_type, ddl_rewrites)
from .text import Chars, LongText, VarBinary, char, nchar, nvarchar, varchar
from .numbers import Bit, Decimal, Float, Int
from .dates import Date, DateTime, DateTime2, DateTimeOffset, Time
from .guid import UniqueIdentifier

__all__ = ["COLLATION", "MAX", "PG", "ParamError", "Reader", "WireType", "WireValueError",
           "all_names", "all_pg_types", "by_name", "by_pg_type", "by_rpc_type", "ddl_rewrites",
           "Chars", "LongText", "VarBinary", "char", "nchar", "nvarchar", "varchar", "Bit",
           "Decimal", "Float", "Int", "Date", "DateTime", "DateTime2", "DateTimeOffset", "Time",
           "UniqueIdentifier"]
