// The contracts register's columns. Cells that draw more than text (links, the badge, the company,
// the row menu) are handed in by the page; every value the filters, search and exports read comes
// from here.

import type { CellContext } from '@tanstack/table-core';
import { ACTIONS_COLUMN, type RegisterColumn } from '$foundation/register/columns';
import { formatProgress, formatRegisterMoney } from '$foundation/format/money';
import type { RegisterRow } from '../types';
import { companyName, compareContractNumbers, searchText, statusName, typeName } from './register';

export const CONTRACTS_REGISTER_TABLE_KEY = 'contracts-register';

export const COLUMN = {
  number: 'contractNumber',
  name: 'contractName',
  type: 'contractType',
  status: 'contractStatus',
  company: 'contractedCompany',
  total: 'totalScheduleOfValues',
  approved: 'approvedAmount',
  progress: 'progressPercentage',
  claims: 'claimsCount'
} as const;

type Cell = (info: CellContext<RegisterRow, unknown>) => unknown;

export interface ContractCells {
  number?: Cell;
  name?: Cell;
  status?: Cell;
  company?: Cell;
  actions?: Cell;
}

const money = (info: CellContext<RegisterRow, unknown>) => formatRegisterMoney(info.getValue() as number | null, info.row.original.contractCurrency);

export function contractColumns(cells: ContractCells = {}): RegisterColumn<RegisterRow>[] {
  const columns: RegisterColumn<RegisterRow>[] = [
    {
      id: COLUMN.number,
      accessorFn: (row) => row.contractNumber ?? '',
      header: 'Contract Number',
      sortingFn: (a, b) => compareContractNumbers(a.original.contractNumber, b.original.contractNumber),
      ...(cells.number ? { cell: cells.number } : {}),
      meta: { type: 'text' }
    },
    {
      id: COLUMN.name,
      accessorFn: (row) => row.contractName ?? '',
      header: 'Contract Name',
      ...(cells.name ? { cell: cells.name } : {}),
      // The search box is this column's, but it looks through number, status, type and company too.
      meta: { type: 'text', getSearchText: searchText }
    },
    { id: COLUMN.type, accessorFn: typeName, header: 'Contract Type', meta: { type: 'text' } },
    { id: COLUMN.status, accessorFn: statusName, header: 'Contract Status', ...(cells.status ? { cell: cells.status } : {}), meta: { type: 'text' } },
    { id: COLUMN.company, accessorFn: companyName, header: 'Contracted Company', ...(cells.company ? { cell: cells.company } : {}), meta: { type: 'text' } },
    {
      id: COLUMN.total,
      accessorFn: (row) => row.totalScheduleOfValues,
      header: 'Total Schedule of Values',
      cell: money,
      sortUndefined: 'last',
      meta: { type: 'number' }
    },
    { id: COLUMN.approved, accessorFn: (row) => row.approvedAmount, header: 'Approved', cell: money, sortUndefined: 'last', meta: { type: 'number' } },
    {
      id: COLUMN.progress,
      accessorFn: (row) => row.progressPercentage,
      header: 'Progress',
      cell: (info) => formatProgress(info.getValue() as number | null),
      sortUndefined: 'last',
      meta: { type: 'number' }
    },
    { id: COLUMN.claims, accessorFn: (row) => row.claimsCount ?? 0, header: 'Claims', meta: { type: 'number' } }
  ];
  if (cells.actions) {
    columns.push({
      id: ACTIONS_COLUMN,
      header: '',
      cell: cells.actions,
      enableSorting: false,
      enableHiding: false,
      enableColumnFilter: false,
      enableGlobalFilter: false,
      enableGrouping: false,
      meta: { displayName: 'Actions' }
    });
  }
  return columns;
}

/** The columns whose figures sit right-aligned, as their footers do. */
export const NUMERIC_COLUMNS: ReadonlySet<string> = new Set([COLUMN.total, COLUMN.approved, COLUMN.progress, COLUMN.claims]);
