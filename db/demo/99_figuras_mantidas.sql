-- Last step of the demo load: the demo rows went in with the triggers off, so every
-- kept figure (reservations, stock balances, quota consumption, average costs, labour
-- summaries, the order list's rows) is computed once from the rows it follows.
set client_min_messages = warning;
select vexor.recalcula_figuras_mantidas();
vacuum (analyze) vexor_mat.conta_corrente_estoque, vexor_mat.custo_medio_dia, vexor_mat.requisicao,
        vexor_mat.item_requisicao, vexor_mat.requisicao_reservado, vexor_man.ordem_servico_lista;
