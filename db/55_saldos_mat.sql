-- Kept balances of the stock movements and the reservations of open
-- requisitions. The stock, average cost and quota routines answer from these
-- tables, never from a scan of a material's movements. Both are written only
-- by the triggers below.

set client_min_messages = warning;

-- Per material, warehouse and month: entries less issues, and the priced
-- entries (operacao 'E', valor_unitario > 0) for the average cost.
create table vexor_mat.saldo_estoque_mes (
  codigo_material     bigint not null,
  codigo_almoxarifado bigint not null,
  mes                 date not null,          -- first day of the month
  quantidade          numeric not null default 0,
  quantidade_custo    numeric not null default 0,
  valor_custo         numeric not null default 0,  -- sum of quantidade * valor_unitario
  primary key (codigo_material, codigo_almoxarifado, mes)
);

-- The same per day: with the months, any day's figure is a sum of at most a
-- few hundred kept rows, however dense the history.
create table vexor_mat.saldo_estoque_dia (
  codigo_material     bigint not null,
  codigo_almoxarifado bigint not null,
  dia                 date not null,
  quantidade          numeric not null default 0,
  quantidade_custo    numeric not null default 0,
  valor_custo         numeric not null default 0,
  primary key (codigo_material, codigo_almoxarifado, dia)
);

-- Per cost object, material, month and warehouse: requisition issues
-- (especie 'REQ', operacao 'S'), the consumption of the quotas.
create table vexor_mat.consumo_objeto_custo_mes (
  codigo_objeto_custo bigint not null,
  codigo_material     bigint not null,
  mes                 date not null,
  codigo_almoxarifado bigint not null,
  quantidade          numeric not null default 0,
  primary key (codigo_objeto_custo, codigo_material, mes, codigo_almoxarifado)
);

-- One statement's movements folded into the monthly balances at once, so a
-- bulk insert of millions of rows costs one aggregate, not one update per row.
-- Enabled ALWAYS: bulk loads that switch off ordinary triggers
-- (session_replication_role = replica) still keep the balances right.
create or replace function vexor_mat.tg_conta_corrente_estoque_saldos() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_origem text;
  v_tabela text;
  v_coluna text;
  v_periodo text;
begin
  v_origem := case tg_op
                when 'INSERT' then 'select m.*, 1 sinal from novos m'
                when 'DELETE' then 'select m.*, -1 sinal from antigos m'
                else 'select m.*, 1 sinal from novos m union all select m.*, -1 sinal from antigos m'
              end;
  -- Keys in a fixed order, so two statements on the same keys never deadlock.
  for v_tabela, v_coluna, v_periodo in
      select * from (values ('saldo_estoque_mes', 'mes', 'month'), ('saldo_estoque_dia', 'dia', 'day')) t
  loop
    execute format($q$
      insert into vexor_mat.%1$I as s
             (codigo_material, codigo_almoxarifado, %2$I, quantidade, quantidade_custo, valor_custo)
      select m.codigo_material, m.codigo_almoxarifado, date_trunc(%3$L, m.data_saldo)::date,
             sum(m.sinal * case when m.operacao = 'E' then m.quantidade else -m.quantidade end),
             sum(m.sinal * case when m.operacao = 'E' and m.valor_unitario > 0 then m.quantidade else 0 end),
             sum(m.sinal * case when m.operacao = 'E' and m.valor_unitario > 0
                                then m.quantidade * m.valor_unitario else 0 end)
        from (%4$s) m
       group by 1, 2, 3
       order by 1, 2, 3
      on conflict (codigo_material, codigo_almoxarifado, %2$I) do update
         set quantidade = s.quantidade + excluded.quantidade,
             quantidade_custo = s.quantidade_custo + excluded.quantidade_custo,
             valor_custo = s.valor_custo + excluded.valor_custo $q$, v_tabela, v_coluna, v_periodo, v_origem);
  end loop;
  execute format($q$
    insert into vexor_mat.consumo_objeto_custo_mes as s
           (codigo_objeto_custo, codigo_material, mes, codigo_almoxarifado, quantidade)
    select m.codigo_objeto_custo, m.codigo_material, date_trunc('month', m.data_saldo)::date,
           m.codigo_almoxarifado, sum(m.sinal * m.quantidade)
      from (%s) m
     where m.especie = 'REQ' and m.operacao = 'S' and m.codigo_objeto_custo is not null
     group by 1, 2, 3, 4
     order by 1, 2, 3, 4
    on conflict (codigo_objeto_custo, codigo_material, mes, codigo_almoxarifado) do update
       set quantidade = s.quantidade + excluded.quantidade $q$, v_origem);
  return null;
end
$$;

create or replace function vexor_mat.tg_conta_corrente_estoque_truncate() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  delete from vexor_mat.saldo_estoque_mes;
  delete from vexor_mat.saldo_estoque_dia;
  delete from vexor_mat.consumo_objeto_custo_mes;
  return null;
end
$$;

create trigger conta_corrente_estoque_saldos_ins after insert on vexor_mat.conta_corrente_estoque
  referencing new table as novos for each statement execute function vexor_mat.tg_conta_corrente_estoque_saldos();
create trigger conta_corrente_estoque_saldos_upd after update on vexor_mat.conta_corrente_estoque
  referencing old table as antigos new table as novos
  for each statement execute function vexor_mat.tg_conta_corrente_estoque_saldos();
create trigger conta_corrente_estoque_saldos_del after delete on vexor_mat.conta_corrente_estoque
  referencing old table as antigos for each statement execute function vexor_mat.tg_conta_corrente_estoque_saldos();
create trigger conta_corrente_estoque_saldos_trunc after truncate on vexor_mat.conta_corrente_estoque
  for each statement execute function vexor_mat.tg_conta_corrente_estoque_truncate();
alter table vexor_mat.conta_corrente_estoque
  enable always trigger conta_corrente_estoque_saldos_ins,
  enable always trigger conta_corrente_estoque_saldos_upd,
  enable always trigger conta_corrente_estoque_saldos_del,
  enable always trigger conta_corrente_estoque_saldos_trunc;

-- Reservations ------------------------------------------------------------------

-- An item of an open requisition (not attended, not cancelled) with a warehouse
-- and a requested quantity reserves that quantity there, or the approved one
-- when an approver granted more, so an approval can never hold more of a
-- stock or quota than is reserved; any other item reserves nothing. Called for every change of an item and of its
-- requisition's status, inside the writer's transaction.
create or replace function vexor_mat.atualiza_reserva_item(
  p_ano_requisicao integer, p_numero_requisicao bigint, p_codigo_material bigint)
returns void language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  insert into vexor_mat.requisicao_reservado as r
         (ano_requisicao, numero_requisicao, codigo_material, codigo_almoxarifado, quantidade, data)
  select i.ano_requisicao, i.numero_requisicao, i.codigo_material, i.codigo_almoxarifado,
         greatest(i.quantidade_requisitada, i.quantidade_aprovada), localtimestamp(0)
    from vexor_mat.item_requisicao i
    join vexor_mat.requisicao q
      on q.ano_requisicao = i.ano_requisicao and q.numero_requisicao = i.numero_requisicao
   where i.ano_requisicao = p_ano_requisicao
     and i.numero_requisicao = p_numero_requisicao
     and i.codigo_material = p_codigo_material
     and coalesce(q.atendida, 0) = 0
     and q.data_cancelamento is null
     and i.codigo_almoxarifado is not null
     and i.quantidade_requisitada > 0
  on conflict (ano_requisicao, numero_requisicao, codigo_material) do update
     set codigo_almoxarifado = excluded.codigo_almoxarifado,
         quantidade = excluded.quantidade
   where (r.codigo_almoxarifado, r.quantidade) is distinct from (excluded.codigo_almoxarifado, excluded.quantidade);
  if not found then
    -- Nothing written: either no change or nothing to reserve any more.
    delete from vexor_mat.requisicao_reservado r
     where r.ano_requisicao = p_ano_requisicao
       and r.numero_requisicao = p_numero_requisicao
       and r.codigo_material = p_codigo_material
       and not exists (select 1
                         from vexor_mat.item_requisicao i
                         join vexor_mat.requisicao q
                           on q.ano_requisicao = i.ano_requisicao and q.numero_requisicao = i.numero_requisicao
                        where i.ano_requisicao = r.ano_requisicao
                          and i.numero_requisicao = r.numero_requisicao
                          and i.codigo_material = r.codigo_material
                          and coalesce(q.atendida, 0) = 0
                          and q.data_cancelamento is null
                          and i.codigo_almoxarifado is not null
                          and i.quantidade_requisitada > 0);
  end if;
end
$$;

create or replace function vexor_mat.tg_item_requisicao_reserva() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  -- A deleted item loses its reservation through the cascading foreign key.
  perform vexor_mat.atualiza_reserva_item(new.ano_requisicao, new.numero_requisicao, new.codigo_material);
  return null;
end
$$;

create or replace function vexor_mat.tg_requisicao_reserva() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  perform vexor_mat.atualiza_reserva_item(i.ano_requisicao, i.numero_requisicao, i.codigo_material)
     from vexor_mat.item_requisicao i
    where i.ano_requisicao = new.ano_requisicao
      and i.numero_requisicao = new.numero_requisicao;
  return null;
end
$$;

create trigger item_requisicao_reserva
  after insert or update of codigo_almoxarifado, quantidade_requisitada, quantidade_aprovada on vexor_mat.item_requisicao
  for each row execute function vexor_mat.tg_item_requisicao_reserva();
create trigger requisicao_reserva
  after update of atendida, data_cancelamento on vexor_mat.requisicao
  for each row
  when ((coalesce(old.atendida, 0) = 0 and old.data_cancelamento is null)
        is distinct from (coalesce(new.atendida, 0) = 0 and new.data_cancelamento is null))
  execute function vexor_mat.tg_requisicao_reserva();

-- Accounting accounts charged to cost objects (1) decide the cost object of
-- the items and purchase requests that use them.
alter table vexor_fis.conta_contabil add column if not exists possui_centro_custo integer not null default 0;
