#pragma once

class Query;
class UpdateSQL;
class TF_Requisicao_Novo;

// What defines a requisition record, given to the requisition list's query:
//  - the insert, modify and delete statements of its update object, with the
//    check that nobody changed the row since it was read;
//  - the defaults of a new requisition (afterInsert), the checks before any
//    requisition row is stored (beforePost) and the edit-start rule (afterEdit).
// They read the list's company, view buttons and order fields, and the record
// window's industrial order panel, whichever window posts the row.
void ConfiguraQueryRequisicao(Query *q, UpdateSQL *u, TF_Requisicao_Novo *lista);

void Q_RequisicaoAfterInsert(Query &q, TF_Requisicao_Novo &lista);
void Q_RequisicaoBeforePost(Query &q, TF_Requisicao_Novo &lista);
void Q_RequisicaoAfterEdit(Query &q, TF_Requisicao_Novo &lista);
