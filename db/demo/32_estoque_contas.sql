-- Demo data of the item's stock and account rules, after the materials demo:
-- which accounting accounts charge cost objects (the unified chart decides an
-- item's cost object by them), and the reservations of the open requisitions
-- checked against the items that hold them.

set client_min_messages = warning;

-- Analytic accounts are charged to cost objects, except third-party services
-- (3101012), whose cost object the item window then clears and locks.
-- Synthetic accounts have children and are never offered.
update vexor_fis.conta_contabil
   set possui_centro_custo = case when tipo = 'A' and conta <> 3101012 then 1 else 0 end;

-- The materials demo writes the reservations with the triggers off; they must be
-- what the items of open requisitions reserve, as the triggers keep them later.
select vexor_mat.atualiza_reserva_item(i.ano_requisicao, i.numero_requisicao, i.codigo_material)
  from vexor_mat.item_requisicao i
  join vexor_mat.requisicao r on r.ano_requisicao = i.ano_requisicao and r.numero_requisicao = i.numero_requisicao
 where coalesce(r.atendida, 0) = 0 and r.data_cancelamento is null;

analyze vexor_mat.requisicao_reservado, vexor_mat.saldo_estoque_mes, vexor_mat.consumo_objeto_custo_mes;
