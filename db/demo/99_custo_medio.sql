-- Last step of the demo load: the demo rows went in without triggers, so the kept
-- average-cost figures are rebuilt once from all the movements.
set client_min_messages = warning;
select vexor_mat.refaz_custo_medio(array(select codigo_material from vexor_mat.material), '-infinity');
vacuum (analyze) vexor_mat.conta_corrente_estoque, vexor_mat.custo_medio_dia, vexor_mat.requisicao,
        vexor_mat.item_requisicao;
