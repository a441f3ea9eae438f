-- The orders and what they refer to went in with the triggers off: the order list's kept
-- rows are computed once for all of them.
SELECT vexor_man.recalcula_lista_ordens();
ANALYZE vexor_man.ordem_servico_lista;
