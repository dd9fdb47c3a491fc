// Transactions of the registry: changes made through keys opened in a transaction
// (RegCreateKeyTransacted, RegOpenKeyTransacted) are seen through those keys at once and by
// everyone else only when CommitTransaction makes them all at once. A transaction closed, rolled
// back or ended by its process's end leaves the registry as it was.
#pragma once

#include "platform/include/wintypes.h"

// Options, isolation and description are taken as Windows takes them and change nothing here;
// TIMEOUT is in milliseconds of the machine clock, 0 without limit: a transaction not committed
// by then is rolled back. INVALID_HANDLE_VALUE when it cannot be made.
HANDLE CreateTransaction(LPSECURITY_ATTRIBUTES lpTransactionAttributes, void* UOW,
                         DWORD CreateOptions, DWORD IsolationLevel, DWORD IsolationFlags,
                         DWORD Timeout, WCHAR* Description);
// Makes every change of the transaction, all or none (then FALSE with the code of the change
// that failed). A transaction that is over fails with ERROR_TRANSACTION_NOT_ACTIVE.
BOOL CommitTransaction(HANDLE TransactionHandle);
// Drops every change of the transaction.
BOOL RollbackTransaction(HANDLE TransactionHandle);
