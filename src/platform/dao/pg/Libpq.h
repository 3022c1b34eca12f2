#pragma once

// Internal to the database layer: libpq, loaded when the first server
// database is opened and not before. A program that only ever opens a file
// database neither needs the library installed nor carries it in memory.
// Only libpq-fe.h is needed to build: its declarations give the types.

#include <libpq-fe.h>

#include <memory>

namespace brimora::dao::pg {

struct Libpq {
    decltype(&::PQconnectdbParams) connectdbParams;
    decltype(&::PQstatus) status;
    decltype(&::PQerrorMessage) errorMessage;
    decltype(&::PQfinish) finish;
    decltype(&::PQsetNoticeProcessor) setNoticeProcessor;
    decltype(&::PQexec) exec;
    decltype(&::PQexecParams) execParams;
    decltype(&::PQprepare) prepare;
    decltype(&::PQexecPrepared) execPrepared;
    decltype(&::PQenterPipelineMode) enterPipelineMode;
    decltype(&::PQexitPipelineMode) exitPipelineMode;
    decltype(&::PQpipelineSync) pipelineSync;
    decltype(&::PQsendQueryParams) sendQueryParams;
    decltype(&::PQsendPrepare) sendPrepare;
    decltype(&::PQsendQueryPrepared) sendQueryPrepared;
    decltype(&::PQresultStatus) resultStatus;
    decltype(&::PQresultErrorField) resultErrorField;
    decltype(&::PQclear) clear;
    decltype(&::PQntuples) ntuples;
    decltype(&::PQgetisnull) getisnull;
    decltype(&::PQgetvalue) getvalue;
    decltype(&::PQgetlength) getlength;
    decltype(&::PQcmdTuples) cmdTuples;
    decltype(&::PQcmdStatus) cmdStatus;
    decltype(&::PQputCopyData) putCopyData;
    decltype(&::PQputCopyEnd) putCopyEnd;
    decltype(&::PQgetCopyData) getCopyData;
    decltype(&::PQgetResult) getResult;
    decltype(&::PQfreemem) freemem;
};

// The library under its run-time name, loaded once for the whole program.
// Throws Error (Io) with one line that says what to install when it is not
// there or lacks a function.
const Libpq& libpq();

// The same from a given file name; each call loads anew (for tests).
std::unique_ptr<Libpq> loadLibpq(const char* soname);

} // namespace brimora::dao::pg
